/*
 * Edits the text of one print project file in a plain text editor. The text is loaded when the
 * dialog is built, and saving parses it before anything is written. The document's modified flag
 * links the steps: loading and a successful save clear it, and closing looks at it to decide
 * whether to ask.
 */
#include "DesignReportForm.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

#include "platform/Dialoghi.h"
#include "platform/ProgettoReport.h"

namespace curavel::plevon {

TDesignReportForm::TDesignReportForm(const QString &file, const QString &testoIniziale, QWidget *parent)
    : QDialog(parent), file_(file)
{
    setObjectName("DesignReportForm");
    setWindowTitle("Progetto di stampa - " + QFileInfo(file).fileName());
    resize(720, 520);
    EditProgetto = new QPlainTextEdit(this);
    EditProgetto->setObjectName("EditProgetto");
    EditProgetto->setFont(QFont(QStringLiteral("DejaVu Sans Mono"), 10));
    QFile f(file);
    // The initial text is used only when the file cannot be opened; an existing empty file shows
    // as empty.
    EditProgetto->setPlainText(f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : testoIniziale);
    // The starting text counts as unchanged, even when it is the initial text and no file exists
    // yet, so closing at once asks nothing.
    EditProgetto->document()->setModified(false);
    ButtonSalva = new QPushButton("&Salva", this);
    ButtonSalva->setObjectName("ButtonSalva");
    ButtonChiudi = new QPushButton("&Chiudi", this);
    ButtonChiudi->setObjectName("ButtonChiudi");
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    pulsanti->addWidget(ButtonSalva);
    pulsanti->addWidget(ButtonChiudi);
    auto *l = new QVBoxLayout(this);
    l->addWidget(EditProgetto);
    l->addLayout(pulsanti);
    connect(ButtonSalva, &QPushButton::clicked, this, [this] { Salva(); });
    connect(ButtonChiudi, &QPushButton::clicked, this, &TDesignReportForm::reject);
}

bool TDesignReportForm::Salva()
{
    // a project the print could not read is not saved: the print would stop on it
    ProgettoReport progetto;
    // The parsed project is thrown away; only the outcome of the reading matters here.
    if (const Esito letto = ProgettoReport::Leggi(EditProgetto->toPlainText(), progetto); !letto) {
        MessageDlg("Il progetto non è valido (" + letto.Testo() + "): non è stato salvato.", TipoMsg::Warning, mbOK,
                   this);
        return false;
    }
    QDir().mkpath(QFileInfo(file_).absolutePath());
    // QSaveFile writes to a temporary file and replaces the project at commit(), so a failed write
    // leaves the previous one whole.
    QSaveFile f(file_);
    if (!f.open(QIODevice::WriteOnly) || f.write(EditProgetto->toPlainText().toUtf8()) < 0 || !f.commit()) {
        MessageDlg("Impossibile salvare il progetto " + file_, TipoMsg::Error, mbOK, this);
        return false;
    }
    EditProgetto->document()->setModified(false);
    return true;
}

// Esc and the window's close button come through here too, as QDialog sends both to reject().
void TDesignReportForm::reject()
{
    if (EditProgetto->document()->isModified()) {
        const int r = MessageDlg("Salvare le modifiche al progetto?", TipoMsg::Confirmation, mbYesNoCancel, this);
        // Cancel, or a Yes whose save fails, keeps the dialog open with its text; No goes on and
        // drops the changes.
        if (r == mrCancel || (r == mrYes && !Salva()))
            return;
    }
    QDialog::reject();
}

} // namespace curavel::plevon
