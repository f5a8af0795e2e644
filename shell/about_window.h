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

    explicit WAbout(QWidget* parent = nullptr);

    QPushButton* buClose() const { return buClose_; }
    QGroupBox* grLinks() const { return grLinks_; }
    QLabel* urlHome2() const;
    QLabel* MailSupport() const;
    QLabel* lbTitle() const { return lbTitle_; }

    // How an address reaches the system (the desktop's handler by default).
    void SetOpener(std::function<void(const QString&)> opener) { opener_ = std::move(opener); }
    void Open(const QString& address);

  private:
    void Event_Open();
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
