/*
 * Builds the SQL text of the service-file distribution by joining values into fixed templates,
 * with quoted values passed through sqlEscape. The queries read columns of the local VERSAO table
 * and fetch the server's released rows for a file. They also read or write this machine's download
 * record, keyed by file name and disk identifier.
 */
#include "servicefile/ServiceFileStatements.h"

#include "db/SqlQuote.h"

namespace servicefile {

using db::sqlEscape;

std::string versaoColumnCountQuery(const std::string& column) {
    return "SELECT COUNT(*) CT FROM RDB$RELATION_FIELDS where RDB$FIELD_NAME='" +
           sqlEscape(column) + "' AND RDB$RELATION_NAME='VERSAO'";
}

// column goes into the statement unquoted and unescaped, so it must be a plain column name.
std::string versaoColumnQuery(const std::string& column) {
    return "select " + column + " from VERSAO";
}

// For example, "007" gives "7"; "000" and "" give "0"; "12a" gives "0".
std::string installationNumber(const std::string& text) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return "0";
    const std::size_t first = text.find_first_not_of('0');
    return first == std::string::npos ? "0" : text.substr(first);
}

std::string arquivosQuery(const std::string& nome, const std::string& cliente,
                          const std::string& empresa) {
    // The numbers are digits only (installationNumber); escaping keeps them inert all the same.
    const std::string client = sqlEscape(cliente);
    const std::string company = sqlEscape(empresa);
    std::string sql = "select nome,data,hora,cliente,empresa,url from arquivos where nome='" +
                      sqlEscape(nome) + "'" + " and (cliente=0 ";
    // Client 0 keeps only the rows meant for every client. Client 5 with company 2 also adds the
    // rows for client 5 with company 0, and for client 5 with company 2.
    if (client != "0") {
        sql += "\r\n or (cliente=" + client + " and empresa=0) ";
        if (company != "0")
            sql += "\r\n or (cliente=" + client + " and empresa=" + company + ")";
    }
    // The parenthesis opened before cliente=0 closes here on every branch, and only rows with
    // liberado 'S' count.
    sql += "\r\n) and liberado='S' ";
    return sql;
}

std::string arquivoBaixadoQuery(const std::string& nome, const std::string& hd) {
    return "select data,hora from arquivos_baixados where nome='" + sqlEscape(nome) + "'" +
           " and hd=" + "'" + sqlEscape(hd) + "'";
}

std::string insertArquivoBaixado(const std::string& nome, const std::string& hd,
                                 const std::string& dataSql, const std::string& hora) {
    // dataSql goes in without added quotes because DATA_SQL already supplies them.
    return "insert into arquivos_baixados (nome,hd,data,hora) values ('" + sqlEscape(nome) + "'" +
           "," + "'" + sqlEscape(hd) + "'" + "," + dataSql + "," + "'" + sqlEscape(hora) + "'" +
           ");";
}

std::string updateArquivoBaixado(const std::string& nome, const std::string& hd,
                                 const std::string& dataSql, const std::string& hora) {
    return "update arquivos_baixados set data=" + dataSql + ", hora=" + "'" + sqlEscape(hora) +
           "'" + " where nome=" + "'" + sqlEscape(nome) + "'" + " and hd=" + "'" + sqlEscape(hd) +
           "'";
}

} // namespace servicefile
