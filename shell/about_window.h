// The About window: the application's name and version, a link to the home
// page and one to the support mail address, and a Close button.
#pragma once

#include <QDialog>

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

    explicit WAbout(QWidget* parent = nullptr);

    // Where the screen leaves less than its height (`room`, without the
    // frame), the window is made that high, never less than kLeastHeight:
    // the links' group gives up its empty room, Close moves up with the
    // bottom edge, and the window stays whole on the screen. It keeps a
    // fixed size.
    void FitHeight(int room);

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
    // The links in the middle of their group, as high as it is.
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
