// Texts that the service-file distribution shows, character for character.
#pragma once

#include <string>

namespace scripts::texts {

// The service runs on another machine: the user is sent there.
inline std::string servicoEmOutraMaquina(const std::string& nome) {
    return std::string("Existe uma versão mais nova do DataSnap Service ") + "\"" + nome + "\"" +
           " execute o Atualizador no servidor do Datasnap no mínimo uma vez para baixá-lo";
}

inline constexpr const char* kServicoNaoBaixado = "Não foi possível baixar novo DATASNAP Service.";

} // namespace scripts::texts
