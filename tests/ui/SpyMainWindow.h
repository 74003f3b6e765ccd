// Main windows that let a test see and steer the steps that later parts of the program fill in.
#pragma once

#include "ui/MainWindow.h"

#include <functional>

// Records whether the window was ever shown and how often its show step ran discovery.
struct MainWindowSightings {
    bool everShown = false;
    int discoveries = 0;
};

class SpyMainWindow : public Tfrmdaltraupdate {
  public:
    explicit SpyMainWindow(MainWindowSightings& seen) : seen_(seen) {}
    void descobreInstalacao() override { ++seen_.discoveries; }

  protected:
    void showEvent(QShowEvent* event) override {
        seen_.everShown = true;
        Tfrmdaltraupdate::showEvent(event);
    }

  private:
    MainWindowSightings& seen_;
};

// The update run and the FTP connection state are set by the test.
class ScriptedMainWindow : public Tfrmdaltraupdate {
  public:
    void ATUALIZA_ARQUIVOS() override {
        ++runs;
        if (run) {
            run(*this);
        }
    }
    // Its buttons are under test, not the installation it would find.
    void descobreInstalacao() override {}
    bool ftpConectado() const override { return connected; }
    void ftpDesconecta() override {
        ++disconnects;
        connected = false;
    }

    std::function<void(ScriptedMainWindow&)> run;
    bool connected = false;
    int runs = 0;
    int disconnects = 0;
};
