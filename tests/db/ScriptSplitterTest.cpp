// The script splitter: scripts as lines against the statements and client commands read from them.
#include "db/ScriptSplitter.h"

#include <gtest/gtest.h>

using db::ScriptItem;
using db::ScriptItemKind;
using db::splitScript;

namespace {

// Builds the expected item for a statement sent to the engine: its text without the terminator,
// with the lines of a multi-line statement joined by "\n", and no detail.
ScriptItem sql(std::string text) {
    return {ScriptItemKind::Sql, std::move(text), {}};
}
// Builds the expected item for SET TERM or SET CMDSEP. The text is the command without the old
// terminator, and the detail holds the new terminator: "SET TERM !! ;" gives the text "SET TERM
// !!" and the detail "!!".
ScriptItem term(std::string text, std::string terminator) {
    return {ScriptItemKind::SetTerminator, std::move(text), std::move(terminator)};
}
// Builds the expected item for a command of the command-line tool that the engine never sees; like
// sql, it carries no detail.
ScriptItem client(std::string text) {
    return {ScriptItemKind::ClientCommand, std::move(text), {}};
}

// Flattens the items to one "[kind|text|detail]" line each, with the kind as its integer value, so
// a whole case compares as one string and a failure prints both lists line by line.
std::string describe(const std::vector<ScriptItem>& items) {
    std::string text;
    for (const ScriptItem& item : items)
        text += "[" + std::to_string(int(item.kind)) + "|" + item.text + "|" + item.detail + "]\n";
    return text;
}

// Holds one script and the items that splitScript must read from it, in order.
struct Case {
    // Printed with a failing comparison, to tell which case broke.
    const char* name;
    // Holds the script as lines without line ends; the splitter joins the lines of one statement
    // with "\n".
    std::vector<std::string> lines;
    // Unsupported and Prompt items carry their message in the detail: the refusal text, or for
    // PAUSE the rest of the line, with "Press ENTER to continue" when nothing follows.
    std::vector<ScriptItem> expected;
};

// A terminator ends a statement only outside quotes and comments. After SET TERM ^, a trailing
// "UPDATE ...;" keeps its ';' because only '^' ends a statement then. In "B != 2!!", the single
// '!' before '=' does not end the statement under the terminator "!!". An unclosed quote swallows
// every later terminator.
TEST(ScriptSplitterTest, ReadsStatementsAsTheCommandLineToolDoes) {
    // Client commands are recognised in any case and by their short forms (SET AUTO, SET STAT,
    // OUT). SET statements the engine knows, such as SET GENERATOR, SET STATISTICS or SET SQL X,
    // go to it as plain SQL, while SET SQL DIALECT stays a client command.
    const std::vector<Case> cases = {
        {"statements span lines; blank lines and empty statements are skipped",
         {"", "CREATE TABLE T (", "  A INTEGER);", "", ";;", "INSERT INTO T", "VALUES (1); "},
         {sql("CREATE TABLE T (\n  A INTEGER)"), sql("INSERT INTO T\nVALUES (1)")}},
        {"several statements on one line",
         {"INSERT INTO T VALUES (1);INSERT INTO T VALUES (2) ;  "},
         {sql("INSERT INTO T VALUES (1)"), sql("INSERT INTO T VALUES (2)")}},
        {"a terminator inside quotes, with doubled quotes, does not end the statement",
         {"INSERT INTO T VALUES ('a;''b;', \"c;\"\"d\");", "INSERT INTO T VALUES ('x", "y;z');"},
         {sql("INSERT INTO T VALUES ('a;''b;', \"c;\"\"d\")"),
          sql("INSERT INTO T VALUES ('x\ny;z')")}},
        {"a quote or terminator inside a comment counts for nothing",
         {"-- it's a comment; still", "INSERT INTO T /* it's; here",
          "still ' comment */ VALUES (1);", "INSERT INTO T VALUES (2); -- trailing; comment",
          "/* only a comment; */"},
         {sql("INSERT INTO T /* it's; here\nstill ' comment */ VALUES (1)"),
          sql("INSERT INTO T VALUES (2)")}},
        {"comment markers inside quotes are text",
         {"INSERT INTO T VALUES ('--', '/*');", "INSERT INTO T VALUES (2);"},
         {sql("INSERT INTO T VALUES ('--', '/*')"), sql("INSERT INTO T VALUES (2)")}},
        {"SET TERM and SET CMDSEP change the terminator, ended by the one in force",
         {"SET CMDSEP  ^ ;", "CREATE PROCEDURE P AS", "BEGIN", "  INSERT INTO T VALUES (1);",
          "END^", "SET CMDSEP  ; ^", "set term !! ;", "CREATE TRIGGER X FOR T AS BEGIN END !!",
          "SET TERM ; !!", "COMMIT;"},
         {term("SET CMDSEP  ^", "^"),
          sql("CREATE PROCEDURE P AS\nBEGIN\n  INSERT INTO T VALUES (1);\nEND"),
          term("SET CMDSEP  ;", ";"), term("set term !!", "!!"),
          sql("CREATE TRIGGER X FOR T AS BEGIN END"), term("SET TERM ;", ";"), sql("COMMIT")}},
        {"a multi-character terminator ends a statement only when whole",
         {"SET TERM !! ;", "SELECT 1 FROM R WHERE A = '!!' AND B != 2!!", "SELECT 2 FROM R !!"},
         {term("SET TERM !!", "!!"), sql("SELECT 1 FROM R WHERE A = '!!' AND B != 2"),
          sql("SELECT 2 FROM R")}},
        {"text left after the last terminator is the last statement",
         {"SET TERM ^ ;", "INSERT INTO T VALUES (1)^", "UPDATE VERSAO SET VERSAO = '5';"},
         {term("SET TERM ^", "^"), sql("INSERT INTO T VALUES (1)"),
          sql("UPDATE VERSAO SET VERSAO = '5';")}},
        {"client commands of the command-line tool, any case and abbreviated",
         {"SET SQL DIALECT 1;",
          "SET NAMES WIN1252;",
          "set autoddl on;",
          "SET AUTO OFF;",
          "SET ECHO ON;",
          "SET LIST ON;",
          "SET STATS;",
          "SET STAT ON;",
          "SET BAIL ON;",
          "SET PLAN;",
          "SET COUNT ON;",
          "SET HEADING OFF;",
          "SET WARNINGS ON;",
          "SET BLOB ALL;",
          "SET TIME ON;",
          "SET WIDTH A 10;",
          "SET;",
          "SHOW TABLES;",
          "OUTPUT x.txt;",
          "OUT;",
          "HELP;",
          "EXIT;",
          "QUIT;"},
         {client("SET SQL DIALECT 1"),
          client("SET NAMES WIN1252"),
          client("set autoddl on"),
          client("SET AUTO OFF"),
          client("SET ECHO ON"),
          client("SET LIST ON"),
          client("SET STATS"),
          client("SET STAT ON"),
          client("SET BAIL ON"),
          client("SET PLAN"),
          client("SET COUNT ON"),
          client("SET HEADING OFF"),
          client("SET WARNINGS ON"),
          client("SET BLOB ALL"),
          client("SET TIME ON"),
          client("SET WIDTH A 10"),
          client("SET"),
          client("SHOW TABLES"),
          client("OUTPUT x.txt"),
          client("OUT"),
          client("HELP"),
          client("EXIT"),
          client("QUIT")}},
        {"SET statements of the engine itself go to the engine",
         {"SET GENERATOR G TO 5;", "SET STATISTICS INDEX I;", "SET TRANSACTION;",
          "SET TIME ZONE 'UTC';", "SET SQL X;"},
         {sql("SET GENERATOR G TO 5"), sql("SET STATISTICS INDEX I"), sql("SET TRANSACTION"),
          sql("SET TIME ZONE 'UTC'"), sql("SET SQL X")}},
        {"commands that cannot be honoured, and a prompt",
         {"INPUT other.sql;", "SHELL ls;", "CONNECT 'x.fdb';", "DROP DATABASE;", "PAUSE;",
          "PAUSE Confira os dados;"},
         {{ScriptItemKind::Unsupported, "INPUT other.sql",
           "INPUT is not supported: a script must hold all of its statements"},
          {ScriptItemKind::Unsupported, "SHELL ls",
           "SHELL is not supported: a script runs no operating-system commands"},
          {ScriptItemKind::Unsupported, "CONNECT 'x.fdb'",
           "CONNECT is not supported: a script runs on the database being updated"},
          {ScriptItemKind::Unsupported, "DROP DATABASE",
           "DROP DATABASE is not supported: a script runs on the database being updated"},
          {ScriptItemKind::Prompt, "PAUSE", "Press ENTER to continue"},
          {ScriptItemKind::Prompt, "PAUSE Confira os dados", "Confira os dados"}}},
        {"a commented SET TERM is no command; a SET TERM without terminator is refused",
         {"/* SET TERM ^ ; */", "-- SET TERM ^ ;", "SELECT 1 FROM R;", "SET TERM ;"},
         {sql("SELECT 1 FROM R"),
          {ScriptItemKind::Unsupported, "SET TERM", "SET TERM needs the new terminator"}}},
        {"text after the new terminator makes a bad command; a comment there is nothing",
         {"SET CMDSEP  SET TERMINAL = 7 WHERE ID = 1;", "SET TERM ^ /* novo */;",
          "SELECT 1 FROM R^", "SET TERM ; x ^"},
         {{ScriptItemKind::Unsupported, "SET CMDSEP  SET TERMINAL = 7 WHERE ID = 1",
           "Expected end of statement after the new terminator SET, encountered TERMINAL = 7 "
           "WHERE ID = 1"},
          term("SET TERM ^ /* novo */", "^"),
          sql("SELECT 1 FROM R"),
          {ScriptItemKind::Unsupported, "SET TERM ; x",
           "Expected end of statement after the new terminator ;, encountered x"}}},
        {"an unclosed quote runs to the end of the script",
         {"INSERT INTO T VALUES ('a;", "b);"},
         {sql("INSERT INTO T VALUES ('a;\nb);")}},
        {"an empty script", {}, {}},
    };
    // EXPECT_EQ goes on after a mismatch, so every failing case is reported in one run, each
    // tagged with its name.
    for (const Case& c : cases)
        EXPECT_EQ(describe(splitScript(c.lines)), describe(c.expected)) << c.name;
}

// isDropStatement answers whether the statement begins with the whole word DROP, in any case,
// followed by any white space, a newline included.
TEST(ScriptSplitterTest, TellsDropStatements) {
    EXPECT_TRUE(db::isDropStatement("DROP TABLE T"));
    EXPECT_TRUE(db::isDropStatement("drop\nprocedure P"));
    // DROP as a later word does not count.
    EXPECT_FALSE(db::isDropStatement("ALTER TABLE T DROP C"));
    // A word that merely starts with DROP is not the keyword.
    EXPECT_FALSE(db::isDropStatement("DROPPED"));
}

} // namespace
