/*
 * Maps each discovery status to its fixed UTF-8 text. For None it returns nullptr, which
 * logDiscoveryOutcome checks before appending anything.
 */
#include "update/DiscoveryStatusText.h"

namespace update {

const char* discoveryStatusText(DiscoveryOutcome::Status status) {
    using Status = DiscoveryOutcome::Status;
    switch (status) {
    case Status::SysInfoNotFound:
        return "Arquivo Sys_info.INI não encontrado.";
    case Status::SysInfoInvalid:
        // A Sys_info.INI whose lines 4 and 5 name no folder at all.
        return "Arquivo Sys_info.INI inválido: não indica a pasta da instalação.";
    case Status::NoCompany:
        return "Nenhuma empresa configurado no tarv-empresa.";
    case Status::ClickUpdate:
        return "Clique em Atualizar agora ou pressione <ENTER>.";
    case Status::None:
        break;
    }
    // Reached for None and for any value outside the listed ones.
    return nullptr;
}

} // namespace update
