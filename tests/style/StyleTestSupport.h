#pragma once
// The widget tests run against the skin that the build drew into the build folder.
#include "platform/ProgramDir.h"

#include <QtGui/QImage>

inline void UseBuiltSkin() { SetProgramDirOverride(QStringLiteral(VANTREL_BINARY_DIR)); }

// A four-frame strip whose frames are plain colours, so a grab tells which frame shows.
inline QImage FourColourStrip(int frameWidth, int height) {
    QImage strip(frameWidth * 4, height, QImage::Format_RGB32);
    const QRgb colours[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF808080};
    for (int f = 0; f < 4; ++f)
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < frameWidth; ++x) strip.setPixel(f * frameWidth + x, y, colours[f]);
    return strip;
}

#include "platform/Messages.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtWidgets/QWidget>
#include <vector>

// A host window that keeps every private message posted to it, in order.
class MessageRecorder : public QWidget, public MessageTarget {
public:
    struct Message {
        unsigned msg;
        WPARAM wParam;
        LPARAM lParam;
        bool operator==(const Message&) const = default;
    };

    explicit MessageRecorder(QWidget* parent = nullptr) : QWidget(parent) {}
    LPARAM OnMessage(const MsgEvent& m) override {
        messages.push_back({m.message(), m.wParam(), m.lParam()});
        return 0;
    }
    // Delivers what was posted so far and hands it over.
    std::vector<Message> take() {
        QCoreApplication::sendPostedEvents(this);
        return std::exchange(messages, {});
    }
    std::vector<Message> messages;

protected:
    bool event(QEvent* e) override { return DispatchMsgEvent(this, e) || QWidget::event(e); }
};

// Writes a widget's look into <build>/screenshots for a person to look at.
inline bool SaveScreenshot(QWidget& widget, const QString& name) {
    const QString folder = QStringLiteral(VANTREL_BINARY_DIR "/screenshots/");
    QDir().mkpath(folder);
    return widget.grab().save(folder + name + QStringLiteral(".png"));
}
