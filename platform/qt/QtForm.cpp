#include "platform/Forms.h"
#include "platform/qt/QtText.h"

#include <QFont>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <exception>

namespace vorel {

struct TForm::Native {
    std::unique_ptr<QWidget> window;
};

TForm::TForm(FormDescription description)
    : description_(std::move(description)), native_(std::make_unique<Native>()) {}

TForm::~TForm() = default;

// The window is built but never shown, so its place and font only matter to code that asks.
// Scaling is Qt's to decide: it sizes every widget by the screen's pixel density.
void TForm::create() {
    auto window = std::make_unique<QWidget>();
    window->setObjectName(qt::textFromBytes(description_.className));
    window->setWindowTitle(qt::textFromBytes(description_.caption));
    if (!description_.fontName.empty()) {
        QFont font(qt::textFromBytes(description_.fontName));
        if (description_.fontHeight > 0)
            font.setPixelSize(description_.fontHeight);
        window->setFont(font);
    }
    window->resize(description_.clientWidth, description_.clientHeight);
    if (description_.centredOnDesktop) {
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect frame = window->frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            window->move(frame.topLeft());
        }
    }
    native_->window = std::move(window);

    // What OnCreate throws leaves create() only once the window is complete, as the caller
    // expects of a creation that raised the event on its way.
    std::exception_ptr escaped;
    if (OnCreate) {
        try {
            OnCreate();
        } catch (...) {
            escaped = std::current_exception();
        }
    }
    if (escaped)
        std::rethrow_exception(escaped);
}

} // namespace vorel
