#pragma once
// The SMS facet of the data module: the messages composed from their
// templates, numbers and prefixes cleaned, the gateway check, one send through
// the gateway by the curl tool and the verdict on its reply, the log of the
// gateway sends, and the list file that the web site sends, with its upload.
#include <QList>
#include <QString>
#include <QTime>
#include <memory>

#include "foundation/DataModuleCuravelF.h"

class QPlainTextEdit;
class QWidget;

namespace curavel {

class IBQuery;

// The fixed parameters of the gateway sends, made once by the gateway check.
struct TParametriSMS {
    QString PercorsoCurl; // the curl tool's folder, ending with "/"
    QString AuthKey;
    QString AuthSecret;
    QString Mittente; // the sender's name, apostrophes restored
    QString Prefisso; // the international prefix, digits only
};

// The verdict on a gateway's reply.
struct EsitoInvioSMS {
    enum Genere { NonRiconosciuto, Effettuato, Fallito };
    Genere genere = NonRiconosciuto;
    QString errore;    // the reply's "errorMsg" (or "message" beside a failing status), for a failure
    int statoHttp = 0; // the reply's status when it is no success (not 2xx), else 0
    QString motivo;    // the call's own reason when no reply came (time limit, nothing sent)
    // The reason when there is one; else "Esito invio non riconosciuto",
    // "invio effettuato", or the failure's words followed by ("errorMsg"),
    // or by (HTTP <status> "words") for a failing status.
    QString Testo(const QString &fallito = QStringLiteral("invio fallito")) const;
};

// One message of the list file, with its one contact.
struct MessaggioLista {
    QString testo;
    QString nome;
    QString numero;
};

class TDataModuleSMS : public EstensioneDataModule {
public:
    explicit TDataModuleSMS(TDataModuleCuravelF *dm);
    ~TDataModuleSMS() override;

    // ---- texts and numbers (TestiSMS.cpp)
    // The reminder of an appointment from TestoSMS; empty for an empty
    // template. A time that is no time throws std::invalid_argument.
    QString ComponiTestoSMS(const QString &data, const QString &ora, const QString &ragSoc);
    // The same from a template read once, for many appointments.
    QString ModelloSMS();
    static QString ComponiTestoSMS(const QString &modello, const QString &data, const QTime &ora,
                                   const QString &ragSoc);
    // The recall from TestoRichiamiSMS, "´" kept as stored.
    QString ComponiTestoRichiami(const QString &nomeVisita, const QString &nomeProfessionista);
    static QString PuliziaNumeroCell(const QString &numero);
    static QString PuliziaPrefissoCell(const QString &prefisso);

    // ---- the gateway (GatewaySMS.cpp)
    // Fills the parameters from the settings; the reason of the first step
    // that fails, empty when all are there.
    QString VerificaGatewaySMS(TParametriSMS &parametri);
    // Posts one message through the curl tool; the reply is the body it
    // printed, empty when it could not run. The window stays alive meanwhile,
    // and the network time limits (LimitiAttesaRete) bound the call. The
    // answer is the Italian reason when no reply came (the time limit, a
    // connection refused: nothing sent), else empty. With esito, the verdict
    // on the whole call: the reason, else a failing HTTP status, else the
    // reply's JSON.
    QString InvioSMSHttp(const TParametriSMS &parametri, const QString &numero, const QString &testo, QString &risposta,
                         EsitoInvioSMS *esito = nullptr);
    // The verdict on the JSON of a reply that came with a successful status.
    static EsitoInvioSMS EsitoInvio(const QString &risposta);
    // One row of LOGSMSINVIATI on the window's connection and transaction,
    // apostrophes stored as "´"; the caller commits. Throws IBError.
    void RegistraInvioSMS(const QString &procedura, const QString &mittente, const QString &destinatario,
                          const QString &testo, const QString &esito);

    // ---- the list of the web site (ListaSMS.cpp)
    enum class TestiLista {
        Restituiti,      // "´" turned back into apostrophes (reminders)
        ComeMemorizzati, // every value as stored (recalls)
    };
    // Writes DirectoryEsportazioneSMS + "lista.xml" whole and answers its
    // path; throws std::runtime_error when it cannot.
    QString GeneraXMLInvio(const QList<MessaggioLista> &messaggi, TestiLista testi);
    // Uploads the matching files of DirectoryEsportazioneSMS to
    // DestinazFileSMS and calls the script AcqFileSMS: true only when
    // connected, every matching file stored and the script answered.
    bool InvioSMS(QPlainTextEdit *log, const QString &nomeFile);

private:
    QString chiamaGateway(const TParametriSMS &parametri, const QString &numero, const QString &testo,
                          QString &risposta, int &stato);
    TDataModuleCuravelF *dm_;
    std::unique_ptr<IBQuery> log_;
};

inline TDataModuleSMS &SMS(TDataModuleCuravelF *dm) { return dm->Estensione<TDataModuleSMS>(); }

// The failure of a log row, before the database's text.
inline const QString ErroreLogSMS = QStringLiteral("Errore interno durante l'aggiornamento del log:\r");

// The gateway's address, to which "/rest/api/sms/send" is added; tests point
// it at a server of their own.
QString &IndirizzoGatewaySMS();
// The curl tool's file name inside PercorsoCurlSMS.
inline const QString ProgrammaCurl = QStringLiteral("curl");

} // namespace curavel
