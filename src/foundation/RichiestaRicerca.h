#pragma once
// Requests to the look-up library (libTorvik.so): the search window over one
// table that gives back the chosen row, and the editing window over a small
// table. The library is loaded from the program's folder right before each
// call and freed right after.
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace curavel {

struct CampoRVM {
    QString Nome;      // column
    QString Etichetta; // label
};

// The search request, written as one <RVMForm> line.
struct RichiestaRicercaRVM {
    QString NomeTabella;
    QString ParametroArchivio = QStringLiteral("Archivio Curavel");
    int CodiceProgettoForm = 511;
    int SituazioneForm = 0;
    int CodiceProgetto = 511;
    int SituazioneRVMGrid = 0;
    std::vector<CampoRVM> CampiRic;
    QString FocusIniziale;
    QStringList CampiRitorno;
    bool RitornoPrimaDelFocus = false; // some windows write CampiRitorno first
    // Optional filter on CampoFiltro: the allowed values, or a text the column must contain.
    QStringList FiltroValori;
    QString FiltroContenuto;
    QString CampoFiltro;
    // Optional starting position: column and value.
    std::vector<std::pair<QString, QString>> Posiziona;

    QString Testo() const;
};

// The editing request: the table, its archive, the codes and the editable columns.
struct RichiestaEditazioneRVM {
    QString NomeTabella;
    QString ParametroArchivio = QStringLiteral("Archivio Curavel");
    int CodiceProgettoForm = 511;
    int SituazioneForm = 0;
    int CodiceProgetto = 511;
    int SituazioneRVMGrid = 0;
    std::vector<CampoRVM> CampiVis;

    QString Testo() const;
};

// A value as the request carries it: stored text, every apostrophe as "´"
// (ApostrofoInAcuto).
QString ValoreRVM(const QString &valore);

// Runs the search window. The returned columns of the chosen row joined by ";"
// (split them with EstraiElementoW); empty when nothing was chosen or the
// library could not be used. A missing library or entry is skipped silently
// unless `avvisaMancanze` asks for the warning.
QString EseguiRicercaRVM(int utente, void *finestra, const QString &richiesta, bool avvisaMancanze = false);
// What a missing library or entry gives: nothing, a warning, or an error
// naming the file or the entry (the look-ups that report them in those words).
enum class MancanzaLibreria { Taci, Avvisa, Errore };
QString EseguiRicercaRVM(int utente, void *finestra, const QString &richiesta, MancanzaLibreria mancanza);
// Runs the editing window; false when it could not run.
bool EseguiEditazioneRVM(int utente, void *finestra, const QString &richiesta, bool avvisaMancanze = false);

// A library of the program's folder loaded for one call and freed when this
// object goes. Never a bare name: a library elsewhere on the search path is
// not ours.
class LibreriaPerChiamata {
public:
    explicit LibreriaPerChiamata(const QString &nomeFile);
    ~LibreriaPerChiamata();
    LibreriaPerChiamata(const LibreriaPerChiamata &) = delete;
    LibreriaPerChiamata &operator=(const LibreriaPerChiamata &) = delete;

    bool Caricata() const { return handle_ != nullptr; }
    void *Funzione(const char *nome) const;
    const QString &Percorso() const { return percorso_; }
    const QString &NomeFile() const { return nomeFile_; }
    // The warnings of the callers that report what is missing.
    void AvvisoFileMancante() const;
    void AvvisoFunzioneMancante(const char *funzione) const;
    void ErroreFileMancante() const;
    void ErroreFunzioneMancante(const char *funzione) const;

private:
    QString nomeFile_, percorso_;
    void *handle_ = nullptr;
};

} // namespace curavel
