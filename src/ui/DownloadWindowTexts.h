// Texts of the download window, character for character.
#pragma once

namespace ui::texts {

inline constexpr const char* kCaption = "Download Automático";
inline constexpr const char* kLabel1 = "Baixando Atualização da Internet...";
// Shown only when the caller sets no file name.
inline constexpr const char* kLabel2 = "Label2";

} // namespace ui::texts
