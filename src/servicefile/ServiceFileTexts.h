// Texts that the service-file distribution shows, character for character. Names and paths are
// passed in as UTF-8.
#pragma once

#include <string>

namespace servicefile::texts {

// The service runs on another machine: the user is sent there.
inline std::string servicoEmOutraMaquina(const std::string& nome) {
    return std::string("Existe uma versão mais nova do DataSnap Service ") + "\"" + nome + "\"" +
           " execute o Atualizador no servidor do Datasnap no mínimo uma vez para baixá-lo";
}

inline constexpr const char* kServicoNaoBaixado = "Não foi possível baixar novo DATASNAP Service.";

// The copy of the running version could not be made: nothing was swapped.
inline std::string copiaNaoFeita(const std::string& arquivo, const std::string& copia) {
    return "Não foi possível copiar \"" + arquivo + "\" para \"" + copia +
           "\". O DATASNAP Service não foi atualizado; o arquivo atual foi mantido.";
}

// The new version did not run: the previous one is back.
inline std::string novoNaoExecutou(const std::string& nome) {
    return "O novo DATASNAP Service \"" + nome +
           "\" não entrou em execução. A versão anterior foi restaurada e o serviço iniciado "
           "novamente.";
}

// An earlier update was cut off (the program was ended during it): its leftovers were undone.
inline std::string trocaInterrompidaDesfeita(const std::string& nome) {
    return "A atualização anterior do DATASNAP Service \"" + nome +
           "\" foi interrompida. A versão anterior foi recolocada e o serviço iniciado novamente.";
}

// The previous version could not be put back in place.
inline std::string antigoNaoRestaurado(const std::string& arquivo, const std::string& copia) {
    return "Não foi possível recolocar \"" + copia + "\" em \"" + arquivo +
           "\". Copie o arquivo manualmente e inicie o serviço.";
}

// The copy of the previous version is not whole (left so by a cut during an earlier update): it
// is not put in place.
inline std::string copiaIncompleta(const std::string& arquivo, const std::string& copia) {
    return "A cópia \"" + copia + "\" está incompleta e não foi recolocada em \"" + arquivo +
           "\". Copie o arquivo manualmente e inicie o serviço.";
}

// After everything, the service does not run.
inline std::string servicoParado(const std::string& servico) {
    return "O serviço \"" + servico +
           "\" não entrou em execução. Verifique o serviço neste computador.";
}

} // namespace servicefile::texts
