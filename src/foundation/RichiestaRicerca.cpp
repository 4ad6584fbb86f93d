/*
 * Turns look-up and editing requests into tagged text and runs them through a library loaded just
 * for the call. Testo() writes the request; EseguiRicercaRVM or EseguiEditazioneRVM then loads the
 * library, resolves its entry with risolvi and passes the text as UTF-8 together with a buffer for
 * the reply. A negative result or an exception becomes an error message and an empty or false
 * return. A missing library or entry is reported separately, as MancanzaLibreria says.
 */
#include "foundation/RichiestaRicerca.h"

#include <QFileInfo>
#include <dlfcn.h>
#include <stdexcept>

#include "foundation/Utilita.h"
#include "platform/Dialoghi.h"
#include "platform/IniFile.h"
#include "platform/InterfacceLibrerie.h"

namespace curavel {

// Can be applied twice without harm, since the first pass leaves no apostrophe. Callers that
// convert a value before storing it in a request rely on this.
QString ValoreRVM(const QString &valore) { return ApostrofoInAcuto(valore); }

namespace {

// Writes one element with its value in the form the request carries.
void elemento(ScritturaRVM &s, const QString &nome, const QString &valore) { s.Elemento(nome, ValoreRVM(valore)); }

// The opening elements shared by both kinds of request. Strings go through elemento for the
// apostrophe conversion; the numbers need none.
void intestazione(ScritturaRVM &s, const QString &tabella, const QString &archivio, int progettoForm,
                  int situazioneForm, int progetto, int situazioneGriglia)
{
    elemento(s, "NomeTabella", tabella);
    elemento(s, "ParametroArchivio", archivio);
    s.Elemento("CodiceProgettoForm", progettoForm);
    s.Elemento("SituazioneForm", situazioneForm);
    s.Elemento("CodiceProgetto", progetto);
    s.Elemento("SituazioneRVMGrid", situazioneGriglia);
}

// lista is the enclosing element and voce the one repeated for each column, such as CampiRic and
// CampoRic. With no columns the enclosing element is still written, empty.
void campi(ScritturaRVM &s, const QString &lista, const QString &voce, const std::vector<CampoRVM> &c)
{
    s.Apri(lista);
    for (const CampoRVM &x : c) {
        s.Apri(voce);
        elemento(s, "Nome", x.Nome);
        elemento(s, "Etichetta", x.Etichetta);
        s.Chiudi(voce);
    }
    s.Chiudi(lista);
}

// Bytes reserved for a search reply; the library is told this size with each call.
constexpr int DimensioneRisposta = 64 * 1024;
const QString TestoErroreTorvik = QStringLiteral("Errore nell'accesso alla DLL Torvik");

// The library's failure, with the reason it gave.
void avvisaGuasto(const QString &motivo)
{
    MessageDlg(motivo.isEmpty() ? TestoErroreTorvik : TestoErroreTorvik + "\r\n" + motivo, TipoMsg::Error, mbOK);
}

} // namespace

QString RichiestaRicercaRVM::Testo() const
{
    ScritturaRVM s;
    s.Apri("RVMForm");
    intestazione(s, NomeTabella, ParametroArchivio, CodiceProgettoForm, SituazioneForm, CodiceProgetto,
                 SituazioneRVMGrid);
    campi(s, "CampiRic", "CampoRic", CampiRic);
    // Kept as a lambda because its place depends on RitornoPrimaDelFocus: exactly one of the two
    // tests around FocusIniziale writes it.
    auto ritorno = [&] {
        s.Apri("CampiRitorno");
        for (const QString &c : CampiRitorno)
            elemento(s, "CampoRitorno", c);
        s.Chiudi("CampiRitorno");
    };
    if (RitornoPrimaDelFocus)
        ritorno();
    elemento(s, "FocusIniziale", FocusIniziale);
    if (!RitornoPrimaDelFocus)
        ritorno();
    // Allowed values win over a contained text: if both are set, FiltroContenuto is not written.
    // CampoFiltro goes with either form, and without both the whole element is left out.
    if (!FiltroValori.isEmpty() || !FiltroContenuto.isEmpty()) {
        s.Apri("Filtro");
        if (!FiltroValori.isEmpty()) {
            QStringList v;
            // Each value is enclosed in acute accents, the character that stands for the
            // apostrophe in requests. Values A1 and B2 give ´A1´,´B2´.
            for (const QString &x : FiltroValori)
                v << CarattereAcuto + ValoreRVM(x) + CarattereAcuto;
            s.Elemento("Query", v.join(','));
        } else
            elemento(s, "ValoreContenuto", FiltroContenuto);
        elemento(s, "CampoFiltro", CampoFiltro);
        s.Chiudi("Filtro");
    }
    if (!Posiziona.empty()) {
        s.Apri("PosizionaCampo");
        for (const auto &[nome, valore] : Posiziona) {
            s.Apri("Campo");
            elemento(s, "NomeCampo", nome);
            elemento(s, "ValoreCampo", valore);
            s.Chiudi("Campo");
        }
        s.Chiudi("PosizionaCampo");
    }
    s.Chiudi("RVMForm");
    return s.Testo();
}

// Has the same opening as a search, followed only by the editable columns: no focus, return,
// filter or position.
QString RichiestaEditazioneRVM::Testo() const
{
    ScritturaRVM s;
    s.Apri("RVMForm");
    intestazione(s, NomeTabella, ParametroArchivio, CodiceProgettoForm, SituazioneForm, CodiceProgetto,
                 SituazioneRVMGrid);
    campi(s, "CampiVis", "CampoVis", CampiVis);
    s.Chiudi("RVMForm");
    return s.Testo();
}

// ---------------------------------------------------------------- loading

LibreriaPerChiamata::LibreriaPerChiamata(const QString &nomeFile)
    : nomeFile_(nomeFile), percorso_(CartellaProgramma() + nomeFile)
{
    // Only an existing absolute path is handed to the loader, which would
    // otherwise search the system's folders.
    if (QFileInfo(percorso_).isAbsolute() && QFileInfo::exists(percorso_))
        handle_ = dlopen(QFile::encodeName(percorso_).constData(), RTLD_NOW | RTLD_LOCAL);
}

// Pointers obtained from Funzione become invalid here, so the object must outlive every call made
// through them.
LibreriaPerChiamata::~LibreriaPerChiamata()
{
    if (handle_)
        dlclose(handle_);
}

// Gives null both when the library is not loaded and when the symbol is absent; Caricata tells the
// two cases apart.
void *LibreriaPerChiamata::Funzione(const char *nome) const { return handle_ ? dlsym(handle_, nome) : nullptr; }

void LibreriaPerChiamata::AvvisoFileMancante() const
{
    MessageDlg("Attenzione: file \"" + nomeFile_ + "\" mancante", TipoMsg::Warning, mbOK);
}

void LibreriaPerChiamata::AvvisoFunzioneMancante(const char *funzione) const
{
    MessageDlg("Attenzione: funzione \"" + QString::fromLatin1(funzione) + "\" non trovata nel file \"" + nomeFile_ +
                   "\"",
               TipoMsg::Warning, mbOK);
}

void LibreriaPerChiamata::ErroreFileMancante() const
{
    MessageDlg("Non trovato file \"" + nomeFile_ + "\"", TipoMsg::Error, mbOK);
}

void LibreriaPerChiamata::ErroreFunzioneMancante(const char *funzione) const
{
    MessageDlg("Non trovata funzione \"" + QString::fromLatin1(funzione) + "\" all'interno del fiel \"" + nomeFile_ +
                   "\"",
               TipoMsg::Error, mbOK);
}

// ---------------------------------------------------------------- calls

namespace {

// Returns a callable pointer or null, having already shown whatever message mancanza asks for, so
// callers only test the result. The cast is unchecked: F must match the signature the library
// really exports, or the call is undefined.
template <class F>
F risolvi(const LibreriaPerChiamata &lib, const char *nome, MancanzaLibreria mancanza)
{
    if (!lib.Caricata()) {
        if (mancanza == MancanzaLibreria::Avvisa)
            lib.AvvisoFileMancante();
        else if (mancanza == MancanzaLibreria::Errore)
            lib.ErroreFileMancante();
        return nullptr;
    }
    auto f = reinterpret_cast<F>(lib.Funzione(nome));
    if (!f && mancanza == MancanzaLibreria::Avvisa)
        lib.AvvisoFunzioneMancante(nome);
    else if (!f && mancanza == MancanzaLibreria::Errore)
        lib.ErroreFunzioneMancante(nome);
    return f;
}

// Covers the callers that choose with a bool; the Errore wording is reachable only through the
// overload taking the enum.
MancanzaLibreria mancanza(bool avvisa) { return avvisa ? MancanzaLibreria::Avvisa : MancanzaLibreria::Taci; }

} // namespace

QString EseguiRicercaRVM(int utente, void *finestra, const QString &richiesta, bool avvisaMancanze)
{
    // The enum argument selects the other overload. A scoped enum does not convert to bool, so
    // this cannot call itself.
    return EseguiRicercaRVM(utente, finestra, richiesta, mancanza(avvisaMancanze));
}

QString EseguiRicercaRVM(int utente, void *finestra, const QString &richiesta, MancanzaLibreria mancanza)
{
    // Declared before the try so that the library stays loaded through the handlers too: an
    // exception whose type lives in the library can still answer what().
    LibreriaPerChiamata lib(QString::fromLatin1(LibreriaRicerche));
    auto f = risolvi<FunzShowRVMRicercheFormY>(lib, "ShowRVMRicercheFormY", mancanza);
    if (!f)
        return {};
    // Zero-filled, so a library that writes nothing yields an empty string rather than stray
    // bytes.
    QByteArray risposta(DimensioneRisposta, '\0');
    QString motivo;
    try {
        const QByteArray testo = richiesta.toUtf8();
        // Zero or more is success, even with an empty reply: that is how "nothing chosen" comes
        // back without a message. Only a negative result continues to the failure path.
        if (f(utente, finestra, testo.constData(), risposta.data(), int(risposta.size())) >= 0)
            return QString::fromUtf8(risposta.constData());
        // on a failure the library writes its reason where the answer goes
        motivo = QString::fromUtf8(risposta.constData());
    } catch (const std::exception &e) {
        motivo = QString::fromUtf8(e.what());
    } catch (...) {
        // Anything thrown that is not a std::exception carries no readable reason, so a fixed one
        // is shown.
        motivo = QStringLiteral("Errore sconosciuto");
    }
    avvisaGuasto(motivo);
    return {};
}

// Follows the same steps as the search, but true only says that the call succeeded, not that the
// user changed a row.
bool EseguiEditazioneRVM(int utente, void *finestra, const QString &richiesta, bool avvisaMancanze)
{
    LibreriaPerChiamata lib(QString::fromLatin1(LibreriaRicerche));
    auto f = risolvi<FunzShowRVMFormY>(lib, "ShowRVMFormY", mancanza(avvisaMancanze));
    if (!f)
        return false;
    // Holds only the reason for a failure; after a successful call it is not read.
    QByteArray errore(4096, '\0');
    QString motivo;
    try {
        const QByteArray testo = richiesta.toUtf8();
        if (f(utente, finestra, testo.constData(), errore.data(), int(errore.size())) >= 0)
            return true;
        motivo = QString::fromUtf8(errore.constData());
    } catch (const std::exception &e) {
        motivo = QString::fromUtf8(e.what());
    } catch (...) {
        motivo = QStringLiteral("Errore sconosciuto");
    }
    avvisaGuasto(motivo);
    return false;
}

} // namespace curavel
