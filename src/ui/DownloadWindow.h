// The download window: fetches one file by URL over HTTP into a local path while showing a
// progress bar, starting by itself 100 ms after it is shown and closing itself when the transfer
// ends. The caller reads `baixou` afterwards. Each download uses a new window. The close box
// cancels a running transfer: the window closes at once with `baixou` false.
#pragma once

#include <QDialog>

#include <cstdint>
#include <string>

class QLabel;
class QProgressBar;
class QTimer;

class Taviso_download : public QDialog {
    Q_OBJECT

  public:
    explicit Taviso_download(QWidget* owner);
    ~Taviso_download() override;

    // Set by the caller before showing: the address (empty: nothing is fetched) and the full path
    // of the file to write.
    std::string url;
    std::string arq;
    // Set by the window: true only when the transfer completed without error.
    bool baixou = false;

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Image1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QTimer* Timer1 = nullptr;

    // A transfer that receives nothing for this long fails, and so does one slower than
    // LowSpeedBytesPerSecond for LowSpeedSeconds on end (the download client's own numbers).
    int NoDataTimeoutSeconds = 120;
    int LowSpeedBytesPerSecond = -1;
    int LowSpeedSeconds = -1;

    // Progress events of the current transfer so far.
    int ContadorWork() const { return contadorWork_; }
    bool Transferindo() const { return transferindo_; }
    bool Cancelado() const { return cancelado_; }

    // Transfer events: the announced size (-1: none), and the bytes received so far.
    void IdHTTP1WorkBegin(std::int64_t total);
    void IdHTTP1Work(std::int64_t bytes);

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

  private:
    void Timer1Timer();

    int contadorWork_ = 0;
    bool transferindo_ = false;
    bool cancelado_ = false;
    bool proporcional_ = true;
};
