// Plain message boxes of the script-update window. The shell's window tests install their own
// receiver here to answer them without a user and see what was said.
#pragma once

#include <functional>
#include <string>

namespace scripts {

using MessageReceiver = std::function<void(const std::string& text)>;

// Shows `text` (UTF-8) in a plain message box with an OK button, captioned "DaltraUpdate", or
// hands it to the installed receiver.
void showMessage(const std::string& text);

// Installs `receiver` in place of the box on screen; an empty function restores the box.
void setMessageReceiver(MessageReceiver receiver);

} // namespace scripts
