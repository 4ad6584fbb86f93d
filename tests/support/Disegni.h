#pragma once
// The paint events a widget receives, and the region they covered, from its
// making or the last Azzera on.
#include <QEvent>
#include <QObject>
#include <QPaintEvent>
#include <QRegion>
#include <QWidget>

namespace curavel::test {

class ContaDisegni : public QObject {
public:
    explicit ContaDisegni(QWidget *w) : w_(w) { w->installEventFilter(this); }
    ~ContaDisegni() override { w_->removeEventFilter(this); }

    int disegni = 0;
    QRegion regione;
    void Azzera()
    {
        disegni = 0;
        regione = {};
    }

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint) {
            ++disegni;
            regione += static_cast<QPaintEvent *>(e)->region();
        }
        return false;
    }

private:
    QWidget *w_;
};

} // namespace curavel::test
