#pragma once

#include "SettingsModel.h"

#include "engine/ScanHost.h"

#include <QWidget>

class QFileDialog;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace quintrel {

class LinkLabel;
class PictureBox;
class PictureView;
class RadioGroup;
class SpinEdit;

inline constexpr char ApplicationTitle[] = "Quintrel";

// Names the running application, before its window is created.
void NameApplication();

// The one window: the picture to read, the settings of a read and the results box.
// It wires its controls to the settings model, the picture loading, the overlay and
// the report, and is the host that a read runs against.
class TForm1 : public QWidget, public ScanHost {
    Q_OBJECT

public:
    explicit TForm1(QWidget* Parent = nullptr);
    ~TForm1() override;

    // Handlers; an exception they let out reaches the top-level handler when they run
    // for a click.
    void ButtonLoadClick();
    void ButtonReadClick();
    void ButtonExitClick();
    void LabelWebClick();
    void LabelMailClick();

    // What a read needs of the window.
    std::uint32_t TickCount() override;
    void ClearResults() override;
    std::span<const std::uint8_t> WritePictureAsBmp(std::vector<std::uint8_t>& Storage) override;
    ScanSettings ReadSettings() override;
    void DisableRead() override;
    void DrawCodeOverlay(std::int32_t FirstRow, std::int32_t LastRow, const TRect& Area,
                         const std::string& Data) override;
    void ReportResults(const FoundCodeList& Codes, std::uint32_t ElapsedMs) override;

    QPushButton* ButtonLoad;
    QPushButton* ButtonRead;
    QPushButton* ButtonExit;
    QLabel* LabelFile;
    PictureBox* ScrollBox1;
    PictureView* Image1;
    RadioGroup* RadioGroupTipo;
    QGroupBox* GroupBox1;
    QLabel* Label6;
    SpinEdit* SpinEditHeight;
    QLabel* Label7;
    SpinEdit* SpinEditStep;
    QGroupBox* GroupBox2;
    QLabel* Label8;
    SpinEdit* SpinEditExpectedCodes;
    QLabel* Label9;
    SpinEdit* SpinEditMinLen;
    QLabel* Label10;
    SpinEdit* SpinEditMaxLen;
    QGroupBox* GroupBox3;
    QPlainTextEdit* Memo1;
    QLabel* Label1;
    LinkLabel* LabelWeb;
    LinkLabel* LabelMail;
    QFileDialog* OpenDialog1;

private:
    void CreateControls();
    void SetTabOrder();
    void ConnectHandlers();
    void AddZoomKeys();
    void ShowFilePath(const QString& Path);
    void ShowReadAvailability();

    ReadAvailability readAvailability_;
};

// The main window while it exists.
extern TForm1* Form1;

} // namespace quintrel
