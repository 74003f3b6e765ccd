/*
 * Runs the main window's alias lookup against an alias store that DALTRA_ALIAS_FILE points at, and
 * counts the message boxes it raises.
 */
#include "MessageRecorder.h"
#include "TempFolder.h"

#include "ui/MainWindow.h"

#include <gtest/gtest.h>

// The main window's variant of the alias lookup: wrong arguments are told, engine errors are not.
TEST(PegaBDEdados2, ReportsOnlyEmptyArguments) {
    TempFolder folder;
    // The two keys hold paths that differ only in case, so the SERVER NAME result shows that the
    // key asked for is the one read.
    folder.write(QStringLiteral("aliases.ini"),
                 "[LOJA]\r\nDATABASE NAME=/dados/loja.fdb\r\nSERVER NAME=/dados/LOJA.FDB\r\n");
    qputenv("DALTRA_ALIAS_FILE", folder.file(QStringLiteral("aliases.ini")).toLocal8Bit());
    MessageRecorder boxes;
    Tfrmdaltraupdate window;

    EXPECT_EQ(window.PegaBDEdados2("LOJA", "SERVER NAME"), "/dados/LOJA.FDB");
    EXPECT_EQ(window.PegaBDEdados2("OUTRA", "SERVER NAME"), "");
    EXPECT_TRUE(boxes.texts(BoxKind::Message).isEmpty());

    EXPECT_EQ(window.PegaBDEdados2("", "SERVER NAME"), "");
    EXPECT_EQ(window.PegaBDEdados2("LOJA", ""), "");
    // One box for each call with an empty argument, two in all; the unknown alias before them
    // raised none.
    EXPECT_EQ(boxes.texts(BoxKind::Message),
              QStringList(2, QStringLiteral(
                                 "Parametros incorretos para procurar dados da base de dados.")));
    qunsetenv("DALTRA_ALIAS_FILE");
}
