// A program of its own for the one window test that ends with exit code 2: the main window and
// its script-update window run a failing script, and the script-error notice is answered as a
// user would. A forked test process cannot paint (the parent's paint threads are not there).
//   script_failure_window FOLDER PORT USER PASSWORD DATABASE
#include "scripts/ScriptConnections.h"
#include "scriptserver/HostTest.h"
#include "ui/MainWindow.h"
#include "ui/MessageBoxes.h"
#include "ui/ScriptErrorNotice.h"
#include "ui/ScriptPanel.h"

#include <QApplication>
#include <QDir>
#include <QListWidgetItem>
#include <QTimer>

#include <iostream>
#include <memory>
#include <string>

namespace {

// Every box written to the standard error, one line each, for the test to read.
class StderrBoxes : public ui::MessageBoxes {
  public:
    void plainBox(const QString& text) override { write(text); }
    void informationBox(const QString& text) override { write(text); }
    void errorReportBox(const QString& text) override { write(text); }

  private:
    static void write(const QString& text) {
        std::cerr << "BOX:" << text.toStdString() << std::endl;
    }
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::cerr << "usage: script_failure_window FOLDER PORT USER PASSWORD DATABASE\n";
        return 64;
    }
    QApplication app(argc, argv);
    QDir::setCurrent(QString::fromLocal8Bit(argv[1]));
    scriptserver::HostTest::setResolutionServiceForTests("127.0.0.1", 9);
    // Message boxes would wait for a user: they are written out instead.
    StderrBoxes boxes;
    ui::setMessageBoxes(&boxes);

    auto window = std::make_unique<Tfrmdaltraupdate>();
    window->path_inicio = argv[1];
    auto* scriptsWindow = new Taguarde(window.get(), window->scriptConnections());
    db::ParamList& params = window->scriptConnections().remote.params();
    params.set(1, std::string("User_Name=") + argv[3]);
    params.set(2, std::string("Password=") + argv[4]);
    params.set(3, "Server=127.0.0.1");
    params.set(5, std::string("Port=") + argv[2]);
    window->scriptConnections().remote.open();
    aguarde = scriptsWindow;

    auto* item = new QListWidgetItem(QString::fromLocal8Bit(argv[5]), window->CheckListBox1);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Checked);

    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [] {
        if (auto* notice = qobject_cast<TForm2*>(QApplication::activeModalWidget())) {
            std::cerr << "NOTICE:" << notice->windowTitle().toStdString() << "|"
                      << notice->Label1->text().toStdString() << std::endl;
            notice->Button3->click();
        }
    });
    answer.start(50);
    QTimer::singleShot(60000, [] {
        std::cerr << "no notice within 60 s" << std::endl;
        std::exit(70);
    });
    QObject::connect(scriptsWindow, &QObject::destroyed, [] { std::exit(0); });
    scriptsWindow->show();
    app.exec();
    std::cerr << "the script run came back" << std::endl;
    return 0;
}
