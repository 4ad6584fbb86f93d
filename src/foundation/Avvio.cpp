/*
 * Builds the objects a window works on, checks them and shows the window, modeless or modal,
 * undoing it all when a step fails. ContestoFinestra makes the context object first and then the
 * data module, which is given the context's cell. AvviaFinestra passes both to the form through
 * Consegna, after which the destructor leaves them alone; AvviaFinestraModale never calls it, so
 * they end with the function. EseguiVoce wraps a starter with the formats, the language and a
 * catch.
 */
#include "foundation/Avvio.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <memory>

#include "foundation/DataModuleCuravelF.h"
#include "foundation/FormCuravel.h"
#include "platform/Dialoghi.h"
#include "platform/Formati.h"

namespace curavel {

ContestoFinestra::ContestoFinestra(int utente)
{
    // a constructor that throws runs no destructor: free by hand what was made
    try {
        CellaTabX = new TTabXForm *(nullptr);
        *CellaTabX = new TTabXForm(nullptr, 0);
        MostraEsito((*CellaTabX)->Apertura());
        (*CellaTabX)->SetUserPerNum(utente);
        CellaDataModule = new TDataModuleCuravelF *(nullptr);
        *CellaDataModule = new TDataModuleCuravelF(nullptr, CellaTabX);
        MostraEsito((*CellaDataModule)->Apertura());
    } catch (...) {
        libera();
        throw;
    }
}

ContestoFinestra::~ContestoFinestra()
{
    if (!consegnato_)
        libera();
}

void ContestoFinestra::libera()
{
    // The data module goes first, because it was given the address of the context's cell. Both
    // cells start null, so a constructor that threw halfway frees just what it had made.
    if (CellaDataModule) {
        delete *CellaDataModule;
        delete CellaDataModule;
    }
    if (CellaTabX) {
        delete *CellaTabX;
        delete CellaTabX;
    }
    CellaDataModule = nullptr;
    CellaTabX = nullptr;
}

// The first check that fails ends the sequence, so condizione runs only on a data module that
// passed the checks asked for in the mask.
bool ContestoFinestra::Verifica(unsigned controlli, const std::function<bool(TDataModuleCuravelF *)> &condizione)
{
    TDataModuleCuravelF *dm = *CellaDataModule;
    if ((controlli & ControlloArchivio) && !(*CellaTabX)->IBDatabase1()->Connected())
        return false;
    if ((controlli & ControlloCartelle) && !MostraEsito(dm->VerificaBinDir()))
        return false;
    if ((controlli & ControlloContabilita) && !MostraEsito(dm->VerificaCollContabilita()))
        return false;
    if (condizione && !condizione(dm))
        return false;
    return true;
}

TFormCuravel *AvviaFinestra(int utente, int finestra, const Avvio &avvio)
{
    ContestoFinestra contesto(utente);
    if (!contesto.Verifica(avvio.controlli, avvio.condizione))
        return nullptr;
    if (avvio.primaDelForm && !avvio.primaDelForm(contesto.CellaDataModule))
        return nullptr;
    TFormCuravel *form = avvio.creaForm(contesto.CellaDataModule);
    if (avvio.pronto && !avvio.pronto(form)) {
        delete form; // before the data module and the context object it uses
        return nullptr;
    }
    // Every return above this line still lets contesto free the data module and the context
    // object; from here on its destructor does nothing.
    contesto.Consegna();
    form->RifForm = new TFormCuravel *(form);
    // the host's log missing the window keeps it from nothing: the reason is logged, not shown
    if (const Esito scritto = (*contesto.CellaTabX)->ScritturaHandleDiApertura(finestra, qint64(form->winId()));
        !scritto)
        qWarning().noquote() << scritto.Testo();
    form->AperturaAutonoma = form->ProprietarioDelContesto = true;
    if (avvio.primaDiMostrare)
        avvio.primaDiMostrare(form);
    form->show();
    return form;
}

void AvviaFinestraModale(int utente, const Avvio &avvio)
{
    ContestoFinestra contesto(utente);
    if (!contesto.Verifica(avvio.controlli, avvio.condizione))
        return;
    // Declared after contesto, so it is destroyed before it: the form goes while the data module
    // it was made on still lives.
    std::unique_ptr<TFormCuravel> form(avvio.creaForm(contesto.CellaDataModule));
    if (avvio.pronto && !avvio.pronto(form.get()))
        return;
    if (avvio.primaDiMostrare)
        avvio.primaDiMostrare(form.get());
    form->setWindowModality(Qt::ApplicationModal);
    ExecModal(form.get());
}

void ImpostaLinguaQt()
{
    // the clinic works in Italian whatever the machine's locale: Qt's own
    // buttons, standard dialogs, calendar and print preview too
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    static bool tradotto = false;
    // Without an application object the flag stays false and a later call can still install the
    // translator. Once it is set, a failed load is not tried again.
    if (tradotto || !QCoreApplication::instance())
        return;
    tradotto = true;
    auto *qt = new QTranslator(QCoreApplication::instance());
    if (qt->load(QLocale(QLocale::Italian, QLocale::Italy), QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt);
    else
        delete qt;
}

void EseguiVoce(const std::function<void()> &avviatore)
{
    FormatiLibreria().ImpostaFormatiLibreria();
    ImpostaLinguaQt();
    try {
        avviatore();
    } catch (const std::exception &e) {
        MessageDlg(QStringLiteral("Errore interno durante l'apertura della finestra:\r\n") +
                       QString::fromUtf8(e.what()),
                   TipoMsg::Error, mbOK);
    }
}

} // namespace curavel
