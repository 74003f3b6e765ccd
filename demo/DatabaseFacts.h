// What the report says about the demo's databases: the fiscal database's recorded script level
// and objects before and after the run, and the scripts the script server holds.
#pragma once

#include <QString>
#include <QStringList>

#include <set>
#include <string>
#include <vector>

namespace demo {

struct DatabaseFacts {
    bool read = false;
    QString error;
    QString versao;                   // VERSAO.VERSAO, first row
    QString caminhoServico;           // VERSAO.CAMINHO_SERVICO when the column exists
    std::set<std::string> tables;     // user tables
    std::set<std::string> columns;    // TABLE.COLUMN of user tables
    std::set<std::string> procedures; // stored procedures
    std::set<std::string> triggers;   // user triggers
    std::set<std::string> downloads;  // rows of ARQUIVOS_BAIXADOS, "NOME HD DATA HORA"

    // Reads the Firebird database at `path` (embedded, SQL dialect 1) and detaches again.
    static DatabaseFacts of(const QString& path);
};

// "tables CFOP (CODIGO, DESCRICAO); columns PRODUTOS.NCM; procedures ..." for what `after` has
// and `before` had not; empty when nothing was added.
QStringList objectsAdded(const DatabaseFacts& before, const DatabaseFacts& after);

struct ServerScript {
    QString versao;
    bool liberado = false;
    QString title; // the script's first line when it is a comment
};

struct ScriptServerFacts {
    QString error;
    std::vector<ServerScript> scripts; // the "FISCAL" scripts in version order
};

// Lists the "FISCAL" scripts of the script server at host:port, database mssistema.
ScriptServerFacts scriptServerFacts(const QString& address, const QString& user,
                                    const QString& password);

} // namespace demo
