// The About window: the application's name and version, a link to the home
// page and one to the support mail address, and a Close button.
#pragma once

#include <QDialog>
#include <QSize>

#include <functional>

class QLabel;
class QGroupBox;
class QPushButton;

namespace Shell {

class LinkLabel;

class WAbout final : public QDialog {
    Q_OBJECT

  public:
    // A placeholder, like the home page's address (Global_Variables::appWebPage).
    static constexpr const char* kSupportMail = "support@example.com";

    // The window's size wherever the screen holds it.
    static constexpr int kWidth = 450;
    static constexpr int kHeight = 310;
    // The least height it comes down to: the links' group, 75 high, still
    // holds both links (59) with 8 above and below them.
    static constexpr int kLeastHeight = 185;
    // The least width: the links' group, 260 wide, still holds the mail
    // address at its 18 pixels.
    static constexpr int kLeastWidth = 300;

    explicit WAbout(QWidget* parent = nullptr);

    // Where the screen leaves less than its size (`room`, without the
    // frame), the window is made as small as the room, never less than
    // kLeastWidth x kLeastHeight: the title and the links' group give up
    // their empty room, a text that no longer fits its line is drawn
    // smaller, Close keeps its place in the bottom right corner, and the
    // window stays whole on the screen. It keeps a fixed size.
    void FitToRoom(QSize room);

    QPushButton* buClose() const { return buClose_; }
    QGroupBox* grLinks() const { return grLinks_; }
    QLabel* urlHome2() const;
    QLabel* MailSupport() const;
    QLabel* lbTitle() const { return lbTitle_; }

    // How an address reaches the system (the desktop's handler by default).
    void SetOpener(std::function<void(const QString&)> opener) { opener_ = std::move(opener); }
    void Open(const QString& address);

  private:
    static constexpr int kLinkHeight = 25;
    static constexpr int kLinkStep = 34;

    void Event_Open();
    // The links in the middle of their group, as wide and high as it is.
    void PlaceLinks();
    // Gives each link the ink that reads on the fill under it.
    void InkLinks();

    QPushButton* buClose_;
    QGroupBox* grLinks_;
    LinkLabel* urlHome2_;
    LinkLabel* mailSupport_;
    QLabel* lbTitle_;
    std::function<void(const QString&)> opener_;
};

} // namespace Shell
