#pragma once

#include <QDialog>
#include <QLabel>
#include <QUrl>

class QPushButton;

namespace hanapot {

namespace platform {
class DesktopServices;
class WindowLayer;
} // namespace platform

// A label that stands for an address: drawn navy and underlined with the hand cursor, reached
// with Tab, and followed by a click or by Enter or Space.
class LinkLabel final : public QLabel {
    Q_OBJECT
public:
    LinkLabel(const QString &text, QUrl url, QWidget *parent = nullptr);

    const QUrl &url() const noexcept { return m_url; }

Q_SIGNALS:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QUrl m_url;
    bool m_pressed = false;
};

// "バージョン情報": the program's icon, name, version and credits, and the author's addresses,
// which open through the desktop.
class TfrmVersion final : public QDialog {
    Q_OBJECT
public:
    // Addresses are handed to `desktop` (not owned); without one they open nowhere.
    explicit TfrmVersion(platform::DesktopServices *desktop, QWidget *parent = nullptr);

    // Each time it becomes active the box is kept above other windows through `layer` (not
    // owned), so that it is not hidden behind an owner that stays above them.
    void setWindowLayer(platform::WindowLayer *layer) noexcept { m_layer = layer; }

    // "Version 1.2.3  (yyyy/mm/dd)".
    static QString versionText();

    QLabel *imgIcon = nullptr;
    QLabel *lblName = nullptr;
    QLabel *lblVersion = nullptr;
    QList<LinkLabel *> lblCredits;
    LinkLabel *lblHomePage = nullptr;
    LinkLabel *lblMail = nullptr;
    QPushButton *btnOK = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void openLink(const LinkLabel &label);

    platform::DesktopServices *m_desktop = nullptr;
    platform::WindowLayer *m_layer = nullptr;
};

} // namespace hanapot
