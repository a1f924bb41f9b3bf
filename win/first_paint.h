#pragma once
// Quits the application once the widget it watches has been painted for the first time: the
// end point of a start-up measurement. The benchmark's minimal window uses the same one.

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

namespace tavimo::win {

class QuitAfterFirstPaint : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            // Queued, so that the paint under way completes first.
            QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit,
                                      Qt::QueuedConnection);
        }
        return false;
    }
};

}  // namespace tavimo::win
