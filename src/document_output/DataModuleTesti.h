#pragma once
// The data module's facet of the automatic text rows of documents and of their
// stamp duty: the service rows with their linked service, the professional's
// stamp, the special communication, the supplementary rows, the 730 consent
// phrase, the stamp duty, and the one routine that cuts a text into rows.
// Each family is one routine over the kinds' table (document_data/TipiDocumento.h);
// the members named after a kind are thin calls on it.
//
// The row writers share one behaviour: an Esito (a warning with the family's
// text on failure; the kinds' members give it as error text out) and no
// message of their own; one bound INSERT per row, numbered after the highest row that others
// have committed (read in a fresh snapshot); the first failing INSERT writes
// "Errore.sql" and ends the writer; with the commit flag the writer commits or
// rolls back retaining the default transaction, without it a failure still
// leaves none of its rows behind.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

#include "document_data/EsitoDocumento.h"
#include "document_data/TipiDocumento.h"
#include "foundation/DataModuleCuravelF.h"

namespace curavel {

class IBTransaction;

class TDataModuleTesti : public EstensioneDataModule {
public:
    // Characters of a row's DESCRIZIONE.
    static constexpr int LarghezzaDescrizione = 50;

    explicit TDataModuleTesti(TDataModuleCuravelF *dm);
    ~TDataModuleTesti() override;

    TDataModuleCuravelF *DataModule() const { return dm_; }
    TTabXForm *TabX() const { return dm_->TabX(); }

    // ---- service rows and linked services (RighePrestazione.cpp)

    // The document has no rows, a main service and GENERATAPRESTAZIONE 0 or NULL.
    // Each reads, and writes, in the save's transaction when one is given
    // (salvataggio): what the save wrote before is read as written, and
    // nothing is committed or rolled back there (commit is then false).
    bool ValutaGenTestoPrestaz(int tipo, const QString &id, IBTransaction *salvataggio = nullptr);
    // Row 1 priced from the professional's price list, row 2 with the second
    // description, then the linked service when a rule asks for it.
    Esito GeneraTestoPrestaz(int tipo, const QString &id, bool commit, IBTransaction *salvataggio = nullptr);
    // AbGestPrestColl is "1" and PRCOLL has a rule for the professional and service.
    bool ValutaGenTestoPrestazColl(const QString &codiceProfessionista, const QString &codicePrestazione);
    Esito GeneraTestoPrestazColl(int tipo, const QString &id, const QString &codiceProfessionista,
                                 const QString &codicePrestazione, const QString &quantita,
                                 const QString &prezzoUnitario, bool commit, IBTransaction *salvataggio = nullptr);

    bool ValutaGenTestoFatturePrestaz(const QString &id) { return ValutaGenTestoPrestaz(TipoFattura, id); }
    bool ValutaGenTestoPreFatturePrestaz(const QString &id) { return ValutaGenTestoPrestaz(TipoPreFattura, id); }
    bool ValutaGenTestoFattur2Prestaz(const QString &id) { return ValutaGenTestoPrestaz(TipoFattura2, id); }
    bool ValutaGenTestoFattur3Prestaz(const QString &id) { return ValutaGenTestoPrestaz(TipoFattura3, id); }
    bool ValutaGenTestoFtProfPrestaz(const QString &id) { return ValutaGenTestoPrestaz(TipoFatturaProf, id); }

    bool GeneraTestoFatturePrestaz(const QString &id, bool commit, QString &errore)
    {
        return testoDi(GeneraTestoPrestaz(TipoFattura, id, commit), errore);
    }
    bool GeneraTestoPreFatturePrestaz(const QString &id, bool commit, QString &errore)
    {
        return testoDi(GeneraTestoPrestaz(TipoPreFattura, id, commit), errore);
    }
    bool GeneraTestoFattur2Prestaz(const QString &id, bool commit, QString &errore)
    {
        return testoDi(GeneraTestoPrestaz(TipoFattura2, id, commit), errore);
    }
    bool GeneraTestoFattur3Prestaz(const QString &id, bool commit, QString &errore)
    {
        return testoDi(GeneraTestoPrestaz(TipoFattura3, id, commit), errore);
    }
    bool GeneraTestoFtProfPrestaz(const QString &id, bool commit, QString &errore)
    {
        return testoDi(GeneraTestoPrestaz(TipoFatturaProf, id, commit), errore);
    }

    bool GeneraTestoFatturePrestazColl(const QString &id, const QString &prof, const QString &prest,
                                       const QString &quantita, const QString &prezzo, bool commit, QString &errore)
    {
        return testoDi(GeneraTestoPrestazColl(TipoFattura, id, prof, prest, quantita, prezzo, commit), errore);
    }
    bool GeneraTestoPreFatturePrestazColl(const QString &id, const QString &prof, const QString &prest,
                                          const QString &quantita, const QString &prezzo, bool commit, QString &errore)
    {
        return testoDi(GeneraTestoPrestazColl(TipoPreFattura, id, prof, prest, quantita, prezzo, commit), errore);
    }
    bool GeneraTestoFattur2PrestazColl(const QString &id, const QString &prof, const QString &prest,
                                       const QString &quantita, const QString &prezzo, bool commit, QString &errore)
    {
        return testoDi(GeneraTestoPrestazColl(TipoFattura2, id, prof, prest, quantita, prezzo, commit), errore);
    }
    bool GeneraTestoFattur3PrestazColl(const QString &id, const QString &prof, const QString &prest,
                                       const QString &quantita, const QString &prezzo, bool commit, QString &errore)
    {
        return testoDi(GeneraTestoPrestazColl(TipoFattura3, id, prof, prest, quantita, prezzo, commit), errore);
    }
    bool GeneraTestoFtProfPrestazColl(const QString &id, const QString &prof, const QString &prest,
                                      const QString &quantita, const QString &prezzo, bool commit, QString &errore)
    {
        return testoDi(GeneraTestoPrestazColl(TipoFatturaProf, id, prof, prest, quantita, prezzo, commit), errore);
    }

    // ---- professional's stamp, kinds 0-3 (TimbroProfessionista.cpp)

    // The document has no rows, a professional with GENERATOTIMBROPROF 0 or NULL
    // who prints name, title or speciality.
    bool ValutaGenTestoTimbro(int tipo, const QString &id, IBTransaction *salvataggio = nullptr);
    Esito GeneraTestoTimbro(int tipo, const QString &id, bool commit, IBTransaction *salvataggio = nullptr);

    bool ValutaGenTestoFattureTimbro(const QString &id) { return ValutaGenTestoTimbro(TipoFattura, id); }
    bool ValutaGenTestoPreFattureTimbro(const QString &id) { return ValutaGenTestoTimbro(TipoPreFattura, id); }
    bool ValutaGenTestoFattur2Timbro(const QString &id) { return ValutaGenTestoTimbro(TipoFattura2, id); }
    bool ValutaGenTestoFattur3Timbro(const QString &id) { return ValutaGenTestoTimbro(TipoFattura3, id); }
    bool GeneraTestoFattureTimbro(const QString &id, bool commit, QString &errore)
    {
        return soloErrore(GeneraTestoTimbro(TipoFattura, id, commit), errore);
    }
    bool GeneraTestoPreFattureTimbro(const QString &id, bool commit, QString &errore)
    {
        return soloErrore(GeneraTestoTimbro(TipoPreFattura, id, commit), errore);
    }
    bool GeneraTestoFattur2Timbro(const QString &id, bool commit, QString &errore)
    {
        return soloErrore(GeneraTestoTimbro(TipoFattura2, id, commit), errore);
    }
    bool GeneraTestoFattur3Timbro(const QString &id, bool commit, QString &errore)
    {
        return soloErrore(GeneraTestoTimbro(TipoFattura3, id, commit), errore);
    }

    // ---- special communication (ComunicazioneSpeciale.cpp)

    // The notice is on, concerns one of the document's professionals and is not
    // in the document yet. righeInArrivo: the caller is about to write the
    // document's first rows, which count as there for a kind whose notice
    // waits on them.
    bool ValutaGenTestoComSpe(int tipo, const QString &id, IBTransaction *salvataggio = nullptr,
                              bool righeInArrivo = false);
    Esito GeneraTestoComSpe(int tipo, const QString &id, bool commit, IBTransaction *salvataggio = nullptr);

    bool ValutaGenTestoFattureComSpe(const QString &id) { return ValutaGenTestoComSpe(TipoFattura, id); }
    bool ValutaGenTestoPreFattureComSpe(const QString &id) { return ValutaGenTestoComSpe(TipoPreFattura, id); }
    bool ValutaGenTestoFattur2ComSpe(const QString &id) { return ValutaGenTestoComSpe(TipoFattura2, id); }
    bool ValutaGenTestoFattur3ComSpe(const QString &id) { return ValutaGenTestoComSpe(TipoFattura3, id); }
    bool ValutaGenTestoFtProfComSpe(const QString &id) { return ValutaGenTestoComSpe(TipoFatturaProf, id); }
    bool GeneraTestoFattureComSpe(const QString &id, bool commit, QString &errore)
    {
        return soloErrore(GeneraTestoComSpe(TipoFattura, id, commit), errore);
    }
    bool GeneraTestoPreFattureComSpe(const QString &id, bool commit, QString &errore)
    {
        return soloErrore(GeneraTestoComSpe(TipoPreFattura, id, commit), errore);
    }
    bool GeneraTestoFattur2ComSpe(const QString &id, bool commit, QString &errore)
    {
        return soloErrore(GeneraTestoComSpe(TipoFattura2, id, commit), errore);
    }
    bool GeneraTestoFattur3ComSpe(const QString &id, bool commit, QString &errore)
    {
        return soloErrore(GeneraTestoComSpe(TipoFattura3, id, commit), errore);
    }
    bool GeneraTestoFtProfComSpe(const QString &id, bool commit, QString &errore)
    {
        return soloErrore(GeneraTestoComSpe(TipoFatturaProf, id, commit), errore);
    }

    // ---- stamp duty (BolloDocumenti.cpp)

    // Puts the stamp duty (FLAG1) on a document that reached the minimum, or
    // takes it off when the document fell below it and chiedi answers Yes to
    // the removal (none given: the stamp stays); commits the
    // change at once and recomputes the totals. Went through when nothing had
    // to be done; a failure gives its reason (the stamp's write, as a warning,
    // or the totals' own), which the caller shows. In a save's transaction
    // (salvataggio) it commits nothing, and a failed write reaches the caller.
    EsitoDocumento VerificaEAssegnaBollo(int tipo, const QString &id, const Domanda &chiedi,
                                         IBTransaction *salvataggio = nullptr);

    EsitoDocumento VerificaEAssegnaBolloFatture(const QString &id, const Domanda &chiedi)
    {
        return VerificaEAssegnaBollo(TipoFattura, id, chiedi);
    }
    EsitoDocumento VerificaEAssegnaBolloPreFatture(const QString &id, const Domanda &chiedi)
    {
        return VerificaEAssegnaBollo(TipoPreFattura, id, chiedi);
    }
    EsitoDocumento VerificaEAssegnaBolloFattur2(const QString &id, const Domanda &chiedi)
    {
        return VerificaEAssegnaBollo(TipoFattura2, id, chiedi);
    }
    EsitoDocumento VerificaEAssegnaBolloFattur3(const QString &id, const Domanda &chiedi)
    {
        return VerificaEAssegnaBollo(TipoFattura3, id, chiedi);
    }
    EsitoDocumento VerificaEAssegnaBolloFtProf(const QString &id, const Domanda &chiedi)
    {
        return VerificaEAssegnaBollo(TipoFatturaProf, id, chiedi);
    }

    // ---- supplementary rows and the 730 consent phrase (RigheSupplementari.cpp)

    // An empty row and the sentence of cycle invoicing (RigaPersCiclo) or of
    // the agenda (RigaPersAge, for the professional ProfessRigaPersAge when set);
    // true when nothing was due. Kinds 0 and 4 only. In a save's transaction
    // (salvataggio) as the row writers.
    Esito ValutaAggiuntaRigaPers(int tipo, bool ciclo, const QString &id, bool commit,
                                 IBTransaction *salvataggio = nullptr);

    bool ValutaAggiuntaRigaPersCicloFatture(const QString &id, bool commit, QString &errore)
    {
        return testoDi(ValutaAggiuntaRigaPers(TipoFattura, true, id, commit), errore);
    }
    bool ValutaAggiuntaRigaPersCicloFtProf(const QString &id, bool commit, QString &errore)
    {
        return testoDi(ValutaAggiuntaRigaPers(TipoFatturaProf, true, id, commit), errore);
    }
    bool ValutaAggiuntaRigaPersAgeFatture(const QString &id, bool commit, QString &errore)
    {
        return testoDi(ValutaAggiuntaRigaPers(TipoFattura, false, id, commit), errore);
    }
    bool ValutaAggiuntaRigaPersAgeFtProf(const QString &id, bool commit, QString &errore)
    {
        return testoDi(ValutaAggiuntaRigaPers(TipoFatturaProf, false, id, commit), errore);
    }

    // The first row of FraseConsenso730_0 is among the document's rows (also
    // those not committed yet by this workstation); in a unit's transaction
    // (salvataggio), as it sees them.
    bool VerificaPresenzaTestoFattureConsenso730(const QString &id, int tipo, IBTransaction *salvataggio = nullptr);
    // An empty row and the phrase's rows; nothing and true for an empty phrase.
    // In a unit's transaction (salvataggio) it commits nothing.
    Esito GeneraTestoFattureConsenso730(const QString &id, int tipo, bool commit, IBTransaction *salvataggio = nullptr);
    bool GeneraTestoFattureConsenso730(const QString &id, int tipo, bool commit, QString &errore)
    {
        return testoDi(GeneraTestoFattureConsenso730(id, tipo, commit), errore);
    }

    // ---- texts (RigheTesto.cpp)

    // Cuts a text into rows of the 50-character description: the text's own
    // line breaks (CR LF or CR) end rows, longer lines wrap after the last
    // tab, blank, "-" or "." within 50 characters (a word is never cut, a
    // quoted stretch never broken); a trailing line break adds no row.
    static void SuddividiInRigheTesto(const QString &testo, QStringList &righe);
    // The value tagged "***" + tag in a note, up to the next "*" (to the end
    // of the note when none follows); empty when the note has no such tag.
    static void EstraiDatoDalleNote(const QString &note, const QString &tag, QString &valore);

    // Called once a writer has chosen its first row number, before its first
    // INSERT: lets tests put another workstation's rows in between.
    std::function<void()> DopoNumerazione;

    // ---- shared by the writers (DataModuleTesti.cpp)

    // One row to write; a null value leaves its column NULL.
    struct RigaTesto {
        QVariant quantita, descrizione, prezzoUnitario, importo, codicePrestazione, percentuale, aliquotaIva;
        // A description row; an empty text gives a NULL description.
        static RigaTesto Descrittiva(const QString &testo);
    };
    // Restarts the private snapshot (only committed rows, no wait) and leaves it
    // running for the caller's further reads; the first row number after the
    // document's highest committed one; in a save's transaction, after its
    // highest there.
    int PrimaRigaLibera(const DescrittoreDocumento &d, qint64 id, IBTransaction *salvataggio = nullptr);
    // Ends the private snapshot, when running.
    void ChiudiLettura();
    // The document's rows, as its own transaction sees them.
    int NumeroRighe(const DescrittoreDocumento &d, qint64 id, IBTransaction *salvataggio = nullptr);
    IBTransaction *Lettura() const { return lettura_.get(); }
    // The writers' common part: the rows one bound INSERT each from primaRiga,
    // stopping at the first failure (written to "Errore.sql", messaggio the
    // warning's text), then the commit or rollback of the conventions; in a
    // save's transaction, never a commit.
    Esito ScriviRighe(const DescrittoreDocumento &d, qint64 id, int primaRiga, const std::vector<RigaTesto> &righe,
                      bool commit, const QString &messaggio, IBTransaction *salvataggio = nullptr);

private:
    // The kinds' members give the outcome as error text by reference: the
    // service rows', the supplementary rows' and the phrase's set it (empty
    // when it went through), the stamp's and the notice's touch it only on
    // failure.
    static bool testoDi(const Esito &esito, QString &errore)
    {
        errore = esito.Testo();
        return bool(esito);
    }
    static bool soloErrore(const Esito &esito, QString &errore)
    {
        if (!esito)
            errore = esito.Testo();
        return bool(esito);
    }

    TDataModuleCuravelF *dm_;
    std::unique_ptr<TransazionePropria> lettura_;
};

// The automatic text rows and stamp duty of a data module.
inline TDataModuleTesti &TestiDocumenti(TDataModuleCuravelF *dm) { return dm->Estensione<TDataModuleTesti>(); }

} // namespace curavel
