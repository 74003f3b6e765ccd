/*
 * Builds the SQL text for the local VERSAO table and for the pending-script queries on the script
 * server, passing every spliced value through db::sqlEscape. It also computes the progress-bar
 * position.
 */
#include "scripts/ScriptStatements.h"

#include "db/SqlQuote.h"

#include <algorithm>
#include <cmath>

namespace scripts {

// Reads the field-definition system table; a count of 1 means table VERSAO has a VERSAO column.
std::string versaoExistsSql() {
    return "SELECT COUNT(*) CT FROM RDB$RELATION_FIELDS where RDB$FIELD_NAME='VERSAO' AND "
           "RDB$RELATION_NAME='VERSAO'";
}

std::string createVersaoSql() {
    return "CREATE TABLE VERSAO (VERSAO VARCHAR(10));";
}

std::string insertFirstVersaoSql() {
    return "insert into versao (versao) values ('0');";
}

std::string readVersaoSql() {
    return "select versao from versao";
}

std::string versionUpdateSql(const std::string& version) {
    return "update versao set versao='" + db::sqlEscape(version) + "';";
}

namespace {

// Shared by the count and the list, so both select the same released rows of one program above the
// given version.
std::string pendingCondition(const std::string& tipo, const std::string& version) {
    return "programa='" + db::sqlEscape(tipo) + "'" + " and versao>" + "'" +
           db::sqlEscape(version) + "'" + " and liberado='S' order by versao";
}

} // namespace

std::string countPendingSql(const std::string& tipo, const std::string& version) {
    return "select count(*) ct from scripts where " + pendingCondition(tipo, version);
}

std::string listPendingSql(const std::string& tipo, const std::string& version) {
    return "select programa,versao from scripts where " + pendingCondition(tipo, version);
}

std::string scriptTextSql(const std::string& programa, const std::string& versao) {
    return "select texto from scripts where programa='" + db::sqlEscape(programa) +
           "' and versao='" + db::sqlEscape(versao) + "'";
}

// Example: pending 3 and done 2 give 100.0 / 3 × 2 = 66.67, rounded to 67. Pending 8 and done 1
// give 12.5, rounded to 12 (half to even). When done exceeds pending, done becomes the total, so
// the result is 100 at most. A total of zero or less gives 100.
int progressPosition(int pending, int done) {
    const int total = std::max(pending, done);
    if (total <= 0) {
        return 100;
    }
    // nearbyint rounds halves to even in the default rounding mode.
    return static_cast<int>(std::nearbyint(100.0 / total * done));
}

} // namespace scripts
