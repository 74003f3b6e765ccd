/*
 * Gathers what the demo report compares about its databases. DatabaseFacts::of opens the fiscal
 * Firebird database once and reads its VERSAO row, the names of user tables, columns, procedures
 * and triggers, and the rows of ARQUIVOS_BAIXADOS; any exception becomes the error text, and read
 * stays false. objectsAdded compares two such snapshots, one from before a run and one from after
 * it, and names what only the later one has. scriptServerFacts reads the FISCAL scripts from the
 * MySQL script server, so the report can tell which of them lie between the two recorded levels.
 */
#include "DatabaseFacts.h"

#include "db/DbError.h"
#include "db/FirebirdConnection.h"
#include "db/MysqlConnection.h"
#include "scripts/ScriptConnections.h"
#include "util/LineText.h"

#include <exception>
#include <tuple>

namespace demo {

namespace {

// Returns the trimmed first column of every row as a sorted set, so equal names with different
// padding collapse into one. With twoColumns the second column is appended as "TABLE.COLUMN",
// which is the form objectsAdded later splits at the first dot.
std::set<std::string> names(db::FirebirdConnection& connection, const std::string& sql,
                            bool twoColumns = false) {
    std::set<std::string> result;
    const db::ResultSet rows = connection.query(sql);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        std::string name = util::trimText(rows.value(i, rows.columns().at(0)));
        if (twoColumns) {
            name += "." + util::trimText(rows.value(i, rows.columns().at(1)));
        }
        result.insert(name);
    }
    return result;
}

// An empty vector gives an empty string, so a new table without columns reads "T ()".
QString joined(const std::vector<std::string>& items) {
    QStringList list;
    for (const std::string& item : items) {
        list << QString::fromStdString(item);
    }
    return list.join(QStringLiteral(", "));
}

} // namespace

DatabaseFacts DatabaseFacts::of(const QString& path) {
    DatabaseFacts facts;
    // Everything, including open, sits inside this try: a failure anywhere leaves read false with
    // the message in error, and fields filled before the failure keep their values.
    try {
        // The suite's own login: an embedded 2.5 engine checks it.
        db::FirebirdConnection connection(
            {"Database=" + path.toStdString(), "User_Name=root",
             std::string("Password=") + scripts::kLocalDatabasePassword, "SQLDialect=1"});
        connection.open();
        try {
            const db::ResultSet rows =
                connection.query("select versao, caminho_servico from versao");
            // Only the first row is used; an empty VERSAO table leaves versao empty.
            if (!rows.empty()) {
                facts.versao = QString::fromStdString(rows.value(0, "versao"));
                facts.caminhoServico =
                    QString::fromStdString(util::trimText(rows.value(0, "caminho_servico")));
            }
        } catch (const db::DbError&) {
            connection.rollback();
            const db::ResultSet rows = connection.query("select versao from versao");
            if (!rows.empty()) {
                facts.versao = QString::fromStdString(rows.value(0, "versao"));
            }
        }
        // A system flag of null or 0 marks user objects; the same suffix filters all four catalog
        // queries.
        const std::string user = " where coalesce(rdb$system_flag, 0) = 0";
        facts.tables = names(connection, "select rdb$relation_name from rdb$relations" + user);
        facts.columns =
            names(connection,
                  "select rdb$relation_name, rdb$field_name from rdb$relation_fields" + user, true);
        facts.procedures =
            names(connection, "select rdb$procedure_name from rdb$procedures" + user);
        facts.triggers = names(connection, "select rdb$trigger_name from rdb$triggers" + user);
        // The catalog stores unquoted identifiers in upper case, so the table is looked up under
        // that spelling.
        if (facts.tables.count("ARQUIVOS_BAIXADOS")) {
            const db::ResultSet rows = connection.query("select * from arquivos_baixados");
            // Each row is flattened to its trimmed values joined by single spaces, in select *
            // column order. Identical rows collapse into one entry of the set.
            for (std::size_t i = 0; i < rows.size(); ++i) {
                std::string row;
                for (const std::string& column : rows.columns()) {
                    row += (row.empty() ? "" : " ") + util::trimText(rows.value(i, column));
                }
                facts.downloads.insert(row);
            }
        }
        connection.close();
        // read is set only after close has also succeeded.
        facts.read = true;
    } catch (const std::exception& error) {
        facts.error = QString::fromLocal8Bit(error.what());
    }
    return facts;
}

// The result has up to four entries in a fixed order: new tables with their columns, columns added
// to old tables, new procedures and new triggers.
QStringList objectsAdded(const DatabaseFacts& before, const DatabaseFacts& after) {
    QStringList added;
    QStringList tables;
    for (const std::string& table : after.tables) {
        if (before.tables.count(table)) {
            continue;
        }
        std::vector<std::string> columns;
        for (const std::string& column : after.columns) {
            // The prefix includes the dot, so table PROD does not pick up PRODUTOS.NCM; CFOP with
            // CFOP.CODIGO and CFOP.DESCRICAO gives "CFOP (CODIGO, DESCRICAO)".
            if (column.rfind(table + ".", 0) == 0) {
                columns.push_back(column.substr(table.size() + 1));
            }
        }
        tables << QString::fromStdString(table) + QStringLiteral(" (") + joined(columns) +
                      QStringLiteral(")");
    }
    if (!tables.isEmpty()) {
        added << QStringLiteral("tables ") + tables.join(QStringLiteral(", "));
    }
    std::vector<std::string> columns;
    for (const std::string& column : after.columns) {
        const std::string table = column.substr(0, column.find('.'));
        // Only tables that existed before are checked here, so the columns of a new table are not
        // listed a second time. The table name is the text before the first dot.
        if (before.tables.count(table) && !before.columns.count(column)) {
            columns.push_back(column);
        }
    }
    if (!columns.empty()) {
        added << QStringLiteral("columns ") + joined(columns);
    }
    // Procedures and triggers share one set-difference loop, driven by pairs of label and set
    // pointers.
    for (const auto& [label, mine, theirs] :
         {std::tuple{"procedures ", &after.procedures, &before.procedures},
          std::tuple{"triggers ", &after.triggers, &before.triggers}}) {
        std::vector<std::string> fresh;
        for (const std::string& name : *mine) {
            if (!theirs->count(name)) {
                fresh.push_back(name);
            }
        }
        if (!fresh.empty()) {
            added << QString::fromLatin1(label) + joined(fresh);
        }
    }
    return added;
}

ScriptServerFacts scriptServerFacts(const QString& address, const QString& user,
                                    const QString& password) {
    ScriptServerFacts facts;
    // "srv:3307" gives host srv and port 3307; plain "srv" leaves port empty, and 3306 is used
    // instead.
    const QString host = address.section(QLatin1Char(':'), 0, 0);
    const QString port = address.section(QLatin1Char(':'), 1, 1);
    try {
        db::MysqlConnection connection(
            {"Server=" + host.toStdString(),
             "Port=" + (port.isEmpty() ? std::string("3306") : port.toStdString()),
             "Database=mssistema", "User_Name=" + user.toStdString(),
             "Password=" + password.toStdString()});
        connection.open();
        const db::ResultSet rows = connection.query(
            "select versao, liberado, texto from scripts where programa='FISCAL' order by versao");
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const QString text = QString::fromLocal8Bit(rows.value(i, "texto"));
            QString first = text.section(QLatin1Char('\n'), 0, 0).trimmed();
            if (first.startsWith(QLatin1String("--"))) {
                first = first.mid(2).trimmed();
            } else if (first.startsWith(QLatin1String("/*"))) {
                first = first.mid(2).remove(QLatin1String("*/")).trimmed();
            } else {
                first.clear();
            }
            // liberado is true only for exactly "S". A failure partway through keeps the scripts
            // already pushed, next to the error.
            facts.scripts.push_back({QString::fromStdString(rows.value(i, "versao")),
                                     rows.value(i, "liberado") == "S", first});
        }
        connection.close();
    } catch (const std::exception& error) {
        facts.error = QString::fromLocal8Bit(error.what());
    }
    return facts;
}

} // namespace demo
