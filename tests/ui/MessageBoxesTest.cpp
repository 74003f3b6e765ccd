#include "ModalDriver.h"

#include "ui/MessageBoxes.h"

#include <QMessageBox>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

// The program's texts break lines with CR alone (or CR LF); the box on screen shows them as
// line breaks, not as one run-on line.
TEST(MessageBoxes, OnScreenBoxesBreakLinesAtCarriageReturns) {
    const std::vector<std::pair<QString, QString>> cases = {
        {QStringLiteral("Erro ao buscar dados do BDE\rAlias não encontrado: LOJA\r\rVerifique."),
         QStringLiteral("Erro ao buscar dados do BDE\nAlias não encontrado: LOJA\n\nVerifique.")},
        {QStringLiteral("primeira\r\nsegunda\nterceira"),
         QStringLiteral("primeira\nsegunda\nterceira")},
    };
    for (const auto& [given, expected] : cases) {
        QString shown;
        ModalDriver driver;
        driver.then([] { return activeModal<QMessageBox>() != nullptr; },
                    [&shown] {
                        QMessageBox* box = activeModal<QMessageBox>();
                        shown = box->text();
                        box->accept();
                    });
        ui::showMessage(given);
        EXPECT_TRUE(driver.finished());
        EXPECT_EQ(shown.toStdString(), expected.toStdString());
    }
}
