#include "about_window.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QDesktopServices>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QUrl>

#include <algorithm>

#include "engine/global_methods.h"
#include "engine/global_variables.h"
#include "toolkit/fitted_fonts.h"
#include "toolkit/readable_text.h"

namespace Shell {

namespace {

// Close's top above the window's bottom edge and its left from the right
// edge; what the window holds besides the links' group: the title above
// it, Close and the margins below, and a margin on either side.
constexpr int kCloseFromBottom = 35;
constexpr int kCloseFromRight = 100;
constexpr int kBesideLinks = 110;
constexpr int kMargins = 40;

} // namespace

// A link: the pointing hand while the pointer is over it, the key click on
// press, the release click and the address handed to the system on release.
// From the keyboard, Tab reaches it and Return, Enter or Space opens it; a
// screen reader sees a link whose action opens it.
class LinkLabel final : public QLabel {
  public:
    LinkLabel(const QString& text, QString address, WAbout* about, QWidget* parent)
        : QLabel(parent), address_(std::move(address)), about_(about) {
        // The text comes once the label is a link: setting it tells a
        // reader, which makes and keeps the label's interface then.
        static const bool accessible = (QAccessible::installFactory(&LinkAccessible::Factory), true);
        Q_UNUSED(accessible);
        setText(text);
        setFocusPolicy(Qt::StrongFocus);
        setAlignment(Qt::AlignCenter);
        QFont font = this->font();
        font.setPixelSize(18);
        font.setBold(true);
        font.setUnderline(true);
        setFont(font);
        InkOn(palette().color(QPalette::Window));
        setCursor(Qt::PointingHandCursor);
    }

    // The links' blue, darkened or lightened as little as it takes to read
    // on the fill the link is drawn on, whatever palette the desktop gives.
    void InkOn(const QColor& fill) {
        QPalette palette = this->palette();
        palette.setColor(QPalette::WindowText,
                         ReadableText::InkOn(QColor(0, 127, 255), fill, ReadableText::kTextContrast));
        setPalette(palette);
    }

    const QString& address() const { return address_; }

    // Pressed and let go, as a click does.
    void Activate() {
        Global_Methods::PlaySound(0);
        Global_Methods::PlaySound(1);
        about_->Open(address_);
    }

  protected:
    void mousePressEvent(QMouseEvent* event) override {
        Global_Methods::PlaySound(0);
        event->accept(); // the release comes here, wherever it happens
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        Global_Methods::PlaySound(1);
        about_->Open(address_);
        event->accept();
    }
    void keyPressEvent(QKeyEvent* event) override {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
                Activate();
                event->accept();
                return;
            }
            break;
        default:
            break;
        }
        QLabel::keyPressEvent(event);
    }
    void focusInEvent(QFocusEvent* event) override {
        QLabel::focusInEvent(event);
        update();
    }
    void focusOutEvent(QFocusEvent* event) override {
        QLabel::focusOutEvent(event);
        update();
    }
    void paintEvent(QPaintEvent* event) override {
        QLabel::paintEvent(event);
        if (!hasFocus())
            return;
        // The focus, round the text, in the link's own ink.
        QPainter painter(this);
        QPen pen(palette().color(QPalette::WindowText), 1, Qt::DotLine);
        painter.setPen(pen);
        const QRect text = fontMetrics().boundingRect(rect(), Qt::AlignCenter, this->text());
        painter.drawRect(text.adjusted(-3, -1, 2, 0).intersected(rect().adjusted(0, 0, -1, -1)));
    }

  private:
    class LinkAccessible final : public QAccessibleWidget {
      public:
        explicit LinkAccessible(LinkLabel* link) : QAccessibleWidget(link, QAccessible::Link) {}
        static QAccessibleInterface* Factory(const QString& className, QObject* object) {
            if (className == QLatin1String("QLabel")) {
                if (auto* link = dynamic_cast<LinkLabel*>(object))
                    return new LinkAccessible(link);
            }
            return nullptr;
        }
        QString text(QAccessible::Text t) const override {
            if (t == QAccessible::Name)
                return Link()->text();
            if (t == QAccessible::Description || t == QAccessible::Value)
                return Link()->address();
            return QAccessibleWidget::text(t);
        }
        QAccessible::State state() const override {
            QAccessible::State state = QAccessibleWidget::state();
            state.linked = true;
            return state;
        }
        QStringList actionNames() const override { return {pressAction()}; }
        void doAction(const QString& action) override {
            if (action == pressAction())
                Link()->Activate();
        }

      private:
        LinkLabel* Link() const { return static_cast<LinkLabel*>(widget()); }
    };

    QString address_;
    WAbout* about_;
};

WAbout::WAbout(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("WAbout"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString());
    // The title bar stays empty; a screen reader names the window.
    setAccessibleName(QStringLiteral("About ") + QString::fromStdString(Global_Variables::appName));
    // A fixed dialog with no close box: its Close button is the way out.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(kWidth, kHeight);

    buClose_ = new QPushButton(QStringLiteral("Close"), this);
    buClose_->setObjectName(QStringLiteral("buClose"));
    buClose_->setGeometry(kWidth - kCloseFromRight, kHeight - kCloseFromBottom, 80, 25);
    // The focus starts here, so Return or Escape closes the window, and Tab
    // goes on to the links.
    buClose_->setFocusPolicy(Qt::StrongFocus);
    buClose_->setDefault(true);
    QFont buttonFont = buClose_->font();
    buttonFont.setPixelSize(14);
    buClose_->setFont(buttonFont);
    connect(buClose_, &QPushButton::clicked, this, &QDialog::close);

    grLinks_ = new QGroupBox(this);
    grLinks_->setObjectName(QStringLiteral("grLinks"));
    grLinks_->setGeometry(20, 324, kWidth - kMargins, kHeight - kBesideLinks);
    const QString homePage = QString::fromStdString(Global_Variables::appWebPage);
    urlHome2_ = new LinkLabel(QUrl(homePage).host(), homePage, this, grLinks_);
    urlHome2_->setObjectName(QStringLiteral("urlHome2"));
    mailSupport_ =
        new LinkLabel(QString::fromLatin1(kSupportMail),
                      QStringLiteral("mailto:") + QString::fromLatin1(kSupportMail), this, grLinks_);
    mailSupport_->setObjectName(QStringLiteral("MailSupport"));
    PlaceLinks();
    FittedFonts::FitLabels({urlHome2_, mailSupport_});
    setTabOrder(buClose_, urlHome2_);
    setTabOrder(urlHome2_, mailSupport_);
    FittedFonts::FitButtons({buClose_});

    lbTitle_ = new QLabel(this);
    lbTitle_->setObjectName(QStringLiteral("lbTitle"));
    lbTitle_->setGeometry(20, 10, kWidth - kMargins, 43);
    lbTitle_->setAlignment(Qt::AlignCenter);
    QFont titleFont = lbTitle_->font();
    titleFont.setPixelSize(24);
    titleFont.setBold(true);
    lbTitle_->setFont(titleFont);

    Event_Open();
}

void WAbout::PlaceLinks() {
    // The two links, 34 apart, stand in the middle of the group: placed 116
    // and 150 below its top, they left it empty above them for more than
    // half its height.
    const int linksTop = (grLinks_->height() - (kLinkStep + kLinkHeight)) / 2;
    const int linksWidth = grLinks_->width() - 20;
    urlHome2_->setGeometry(10, linksTop, linksWidth, kLinkHeight);
    mailSupport_->setGeometry(10, linksTop + kLinkStep, linksWidth, kLinkHeight);
}

void WAbout::FitToRoom(QSize room) {
    const QSize size(std::clamp(room.width(), kLeastWidth, kWidth),
                     std::clamp(room.height(), kLeastHeight, kHeight));
    if (size == this->size()) {
        return;
    }
    // What the window gives up comes out of the empty room of the title and
    // of the links' group; Close keeps its place in the bottom right corner.
    setFixedSize(size);
    lbTitle_->resize(size.width() - kMargins, lbTitle_->height());
    grLinks_->resize(size.width() - kMargins, size.height() - kBesideLinks);
    buClose_->move(size.width() - kCloseFromRight, size.height() - kCloseFromBottom);
    PlaceLinks();
    FittedFonts::FitLabels({lbTitle_});
    FittedFonts::FitLabels({urlHome2_, mailSupport_});
    InkLinks();
}

void WAbout::Open(const QString& address) {
    if (opener_) {
        opener_(address);
    } else {
        QDesktopServices::openUrl(QUrl(address));
    }
}

QLabel* WAbout::urlHome2() const {
    return urlHome2_;
}
QLabel* WAbout::MailSupport() const {
    return mailSupport_;
}

void WAbout::InkLinks() {
    // The links stand on the group box's own fill, which the style draws
    // over the window's colour (a shade darker in some styles): read from
    // the box drawn without them.
    QImage box(grLinks_->size(), QImage::Format_RGB32);
    box.fill(palette().color(QPalette::Window));
    grLinks_->render(&box, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    for (LinkLabel* link : {urlHome2_, mailSupport_}) {
        const QPoint middle = link->geometry().center();
        link->InkOn(box.rect().contains(middle) ? QColor(box.pixel(middle))
                                                : palette().color(QPalette::Window));
    }
}

void WAbout::Event_Open() {
    lbTitle_->setText(QString::fromStdString(Global_Variables::appName) + QStringLiteral(" v") +
                      QApplication::applicationVersion());
    FittedFonts::FitLabels({lbTitle_});
    grLinks_->move(20, 60);
    grLinks_->show();
    InkLinks();
    buClose_->setEnabled(true);
    buClose_->setFocus();
}

} // namespace Shell
