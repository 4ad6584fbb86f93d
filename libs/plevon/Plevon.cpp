// The report library: reads the request, the temporary tables that the caller
// filled and the report project, then previews, prints, writes the PDF or
// opens the project in the designer. Loaded by the system for one call.
//
// Mail: the PDF named by FileExport is written and attached, then sent from
// the library's mail window through the SMTP server of the settings, or handed
// to the desktop's mail program when UsaApplicativoMailDiDefault is "1".
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <stdexcept>

#include "DesignReportForm.h"
#include "DisegnoReport.h"
#include "FinestraMail.h"
#include "foundation/ApriDatabase.h"
#include "foundation/CatalogoImpostazioni.h"
#include "foundation/TabXForm.h"
#include "foundation/Utilita.h"
#include "platform/Dialoghi.h"
#include "platform/Formati.h"
#include "platform/IniFile.h"
#include "platform/InterfacceLibrerie.h"

namespace curavel::plevon {

namespace {

const QString MsgProgettoNonValido =
    QStringLiteral("Il progetto di stampa %1 non è valido (%2): la stampa non è stata fatta.");

class Errore : public std::runtime_error {
public:
    explicit Errore(const QString &testo) : std::runtime_error(testo.toStdString()) {}
};

// A project that does not parse: the caller shows its reason whatever the print.
class ErroreProgetto : public Errore {
public:
    using Errore::Errore;
};

// Only the caller's own temporary tables are read.
QString tabellaValida(const QString &nome)
{
    static const QRegularExpression re(QStringLiteral("^TMP_ST_USER\\d+_\\d+(_T|_R)?$"));
    if (!re.match(nome).hasMatch())
        throw Errore("Tabella di stampa non valida: " + nome);
    return nome;
}

bool numerico(int tipo)
{
    switch (tipo) {
    case 500:
    case 496:
    case 580:
    case 482:
    case 480:
    case 530:
    case 32752: return true;
    default: return false;
    }
}

QString testoCampo(const IBField &f, const IBQuery::Colonna &c)
{
    // a scaled number exactly, as the column's total adds it, with the thousands separator
    if (!f.IsNull() && numerico(c.tipo) && c.scala < 0)
        return -c.scala <= Importo::Decimali ? f.AsImporto().FormattaMigliaia(-c.scala)
                                             : FormatiLibreria().FormatFloat(f.AsFloat(), -c.scala);
    // the times on the sheets are the agenda's, to the minute
    if (!f.IsNull() && (c.tipo & ~1) == 560)
        return f.AsTime().toString(QStringLiteral("hh:mm"));
    return f.AsString();
}

// The SMTP server and the sender, from the company's settings.
struct Posta {
    ServerPosta server;
    QString nome, indirizzo;
};

Posta leggiPosta(TTabXForm *t)
{
    Posta p;
    p.server.Host = Impostazione::Testo(t, Chiave::Smtp).trimmed();
    p.server.Porta = Impostazione::Intero(t, Chiave::PortaSmtp).value_or(25);
    // the login pair when it is set, the account's otherwise
    const QString login = Impostazione::Testo(t, Chiave::UserNameAuth);
    p.server.Utente = login.isEmpty() ? Impostazione::Testo(t, Chiave::NomeAccount) : login;
    p.server.Password =
        login.isEmpty() ? Impostazione::Testo(t, Chiave::Password) : Impostazione::Testo(t, Chiave::PasswordAuth);
    p.nome = Impostazione::Testo(t, Chiave::DescrAccount);
    p.indirizzo = Impostazione::Testo(t, Chiave::Indirizzo).trimmed();
    return p;
}

DatiReport caricaDati(int utente, const NodoRVM &r, Posta *posta = nullptr)
{
    const QString parametro = r.ValoreDi("ParametroArchivio");
    if (!DatabaseRaggiungibile(CartellaProgramma() + "user/user.fdb"))
        throw Errore("Database utenti non trovato in " + CartellaProgramma());
    TTabXForm contesto(nullptr, 0);
    contesto.SetUserPerNum(utente);
    const QString archivio = contesto.CaricaParametro(parametro);
    if (archivio.isEmpty())
        throw Errore("Parametro \"" + parametro + "\" non impostato");
    // A local path must exist, or its folder name the server that holds it:
    // opening would otherwise create an empty archive.
    if (!archivio.contains(':') && !DatabaseRaggiungibile(archivio))
        throw Errore("Archivio non trovato: " + archivio);
    if (!contesto.ConnettiDatabase0(archivio))
        throw Errore("Impossibile aprire l'archivio " + archivio);

    DatiReport dati;
    // the report's read, in a transaction of its own on the context's archive
    TransazionePropria lettura(nullptr, contesto.IBDatabase1());
    lettura.Params = contesto.IBTransaction1()->Params;
    lettura.StartTransaction();
    IBTransaction *tr = &lettura;
    {
        QString righe;
        if (r.Presente("SQLStampa")) {
            static const QRegularExpression re(QStringLiteral("^SELECT \\* FROM (\\S+)$"));
            const auto m = re.match(r.ValoreDi("SQLStampa").trimmed());
            if (!m.hasMatch())
                throw Errore("SQLStampa non valida");
            righe = tabellaValida(m.captured(1));
        } else {
            righe = tabellaValida(r.ValoreDi("TabellaRighe"));
            const QString testate = tabellaValida(r.ValoreDi("TabellaTestate"));
            IBQuery q(nullptr, contesto.IBDatabase1(), tr);
            q.SQL = {"SELECT * FROM " + testate + " ORDER BY NPAGINA"};
            q.Open();
            const int npagina = q.IndiceCampo(QStringLiteral("NPAGINA"));
            for (; !q.Eof(); q.Next()) {
                std::vector<std::pair<QString, QString>> campi;
                campi.reserve(size_t(q.FieldCount()));
                for (int i = 0; i < q.FieldCount(); ++i)
                    campi.emplace_back(q.Colonne()[size_t(i)].nome, testoCampo(q.Fields(i), q.Colonne()[size_t(i)]));
                const int pagina = npagina >= 0 ? q.Fields(npagina).AsInteger() : 1;
                if (pagina == 1)
                    dati.testata = campi;
                dati.testatePagine.emplace_back(pagina, std::move(campi));
            }
        }
        IBQuery q(nullptr, contesto.IBDatabase1(), tr);
        q.SQL = {"SELECT * FROM " + righe};
        if (!r.Presente("SQLStampa"))
            q.SQL << "ORDER BY NPAGINA, NRIGA";
        q.Open();
        for (const auto &c : q.Colonne())
            dati.colonne.push_back(
                {c.nome, numerico(c.tipo), c.scala < 0 ? -c.scala : (c.tipo == 480 || c.tipo == 482 ? 2 : 0)});
        const int npagina = r.Presente("SQLStampa") ? -1 : q.IndiceCampo(QStringLiteral("NPAGINA"));
        for (; !q.Eof(); q.Next()) {
            dati.pagine.push_back(npagina >= 0 ? q.Fields(npagina).AsInteger() : 0);
            std::vector<QString> testi;
            std::vector<Importo> numeri;
            for (int i = 0; i < q.FieldCount(); ++i) {
                testi.push_back(testoCampo(q.Fields(i), q.Colonne()[size_t(i)]));
                numeri.push_back(dati.colonne[size_t(i)].numerica ? q.Fields(i).AsImporto() : Importo());
            }
            dati.righe.push_back(std::move(testi));
            dati.numeri.push_back(std::move(numeri));
        }
    }
    lettura.Commit();
    if (posta)
        *posta = leggiPosta(&contesto);
    // The attachment closes with the context, before the caller drops the tables.
    return dati;
}

// The print's project: none yet, or one made for other tables (naming a
// field they lack), prints the plain layout; one that does not follow the
// format stops the print, saying which project and which line.
ProgettoReport progettoPer(const QString &file, const DatiReport &dati)
{
    QFile f(file);
    ProgettoReport p;
    if (!f.open(QIODevice::ReadOnly))
        return ProgettoReport::Predefinito(dati);
    if (const Esito letto = ProgettoReport::Leggi(QString::fromUtf8(f.readAll()), p); !letto)
        throw ErroreProgetto(MsgProgettoNonValido.arg(QDir::toNativeSeparators(file), letto.Testo()));
    return p.Compatibile(dati) ? p : ProgettoReport::Predefinito(dati);
}

void impostaPagina(QPagedPaintDevice &d, const ProgettoReport &p)
{
    d.setPageLayout(QPageLayout(QPageSize(QPageSize::A4),
                                p.orizzontale ? QPageLayout::Landscape : QPageLayout::Portrait,
                                QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter));
}

void scriviPDF(const QString &file, const ProgettoReport &p, const DatiReport &dati, const QString &titolo)
{
    {
        QPdfWriter w(file);
        w.setResolution(300);
        w.setTitle(titolo);
        w.setCreator(QStringLiteral("Plevon"));
        impostaPagina(w, p);
        Disegna(p, dati, titolo, &w);
    }
    if (!QFileInfo(file).isFile() || QFileInfo(file).size() == 0)
        throw Errore("Impossibile scrivere il file " + file);
}

void stampa(QPrinter &printer, const ProgettoReport &p, const DatiReport &dati, const QString &titolo)
{
    printer.setDocName(titolo);
    Disegna(p, dati, titolo, &printer);
}

// The document's PDF attached to a mail: true once the server accepted it, or
// once the mail program took it over.
bool inviaMail(const NodoRVM &r, const Posta &posta, const ProgettoReport &progetto, const DatiReport &dati,
               const QString &titolo, QWidget *finestra)
{
    const QString file = r.ValoreDi("FileExport");
    if (file.isEmpty() || file.endsWith('/'))
        throw Errore("File PDF da allegare alla mail non impostato");
    if (!QDir().mkpath(QFileInfo(file).absolutePath()))
        throw Errore("Impossibile creare la cartella del file " + file);
    scriviPDF(file, progetto, dati, titolo);

    // texts leave the system with their apostrophes back
    const QString oggetto = AcutoInApostrofo(r.ValoreDi("OggettoMail"));
    const QString corpo = AcutoInApostrofo(r.ValoreDi("CorpoMail"));
    const QStringList destinatari = IndirizziPosta(r.ValoreDi("IndirizzoMail"));
    if (r.ValoreDi("UsaApplicativoMailDiDefault") == QLatin1String("1")) {
        // arguments, not a command line: no text reaches a shell
        QStringList argomenti{"--utf8", "--subject", oggetto, "--body", corpo, "--attach", file};
        for (const QString &a : destinatari) {
            if (!IndirizzoPostaValido(a))
                throw Errore("Indirizzo e-mail non valido: " + a);
            argomenti << a;
        }
        if (!QProcess::startDetached(QStringLiteral("xdg-email"), argomenti))
            throw Errore(QStringLiteral("Impossibile avviare il programma di posta (xdg-email)"));
        return true;
    }
    if (posta.server.Host.isEmpty())
        throw Errore(QStringLiteral("Server SMTP non impostato"));
    MessaggioPosta m;
    m.NomeMittente = AcutoInApostrofo(posta.nome);
    m.IndirizzoMittente = posta.indirizzo;
    m.Destinatari = destinatari;
    m.Oggetto = oggetto;
    m.Corpo = corpo;
    m.Allegati = {file};
    TFinestraMail f(posta.server, m, finestra);
    return ExecModal(&f) == QDialog::Accepted;
}

// Whether output came out: the report shown, printed or written as PDF.
bool esegui(int utente, const QString &testo, QWidget *finestra)
{
    NodoRVM r;
    const Esito letta = LeggiRVM(testo, r);
    if (!letta || r.Nome != QLatin1String("RVMForm"))
        throw Errore("Richiesta non valida: " + letta.Testo());
    const QString titolo = r.ValoreDi("TitoloStampa");
    const QString report = r.ValoreDi("NomeReport");
    const bool mail = r.ValoreDi("MailConPDFDiretta") == QLatin1String("1");
    Posta posta;
    const DatiReport dati = caricaDati(utente, r, mail ? &posta : nullptr);

    if (r.ValoreDi("EditaReportDiretto") == QLatin1String("1")) {
        ProgettoReport modello = ProgettoReport::Predefinito(dati);
        modello.titolo = titolo;
        TDesignReportForm form(report, modello.Testo(), finestra);
        ExecModal(&form);
        return false;
    }

    const ProgettoReport progetto = progettoPer(report, dati);
    bool scritto = false;
    if (r.ValoreDi("GeneraPDFStorico") == QLatin1String("1") && !r.ValoreDi("FilePDFStorico").isEmpty()) {
        scriviPDF(r.ValoreDi("FilePDFStorico"), progetto, dati, titolo);
        scritto = true;
    }
    if (mail)
        return inviaMail(r, posta, progetto, dati, titolo, finestra);

    const bool stampaDiretta = r.ValoreDi("StampaDiretta") == QLatin1String("1");
    const bool conOpzioni = r.ValoreDi("StampaMultiOpzDiretta") == QLatin1String("1");
    const bool anteprima =
        r.ValoreDi("AnteprimaDiretta") == QLatin1String("1") || (!stampaDiretta && !conOpzioni && !scritto);
    if (stampaDiretta) {
        if (!StampantePresente())
            throw Errore(MsgNessunaStampante);
        QPrinter printer(QPrinter::HighResolution);
        impostaPagina(printer, progetto);
        stampa(printer, progetto, dati, titolo);
        return true;
    } else if (conOpzioni) {
        QPrinter printer(QPrinter::HighResolution);
        impostaPagina(printer, progetto);
        QPrintDialog dlg(&printer, finestra);
        dlg.setObjectName("StampaPlevon");
        dlg.setWindowTitle(titolo);
        if (ExecModal(&dlg) != QDialog::Accepted)
            return scritto;
        stampa(printer, progetto, dati, titolo);
        return true;
    } else if (anteprima) {
        QPrinter printer(QPrinter::HighResolution);
        impostaPagina(printer, progetto);
        PreparaStampanteAnteprima(printer, titolo);
        QPrintPreviewDialog dlg(&printer, finestra);
        dlg.setObjectName("AnteprimaPlevon");
        dlg.setWindowTitle(titolo);
        QObject::connect(&dlg, &QPrintPreviewDialog::paintRequested, &dlg,
                         [&](QPrinter *pr) { stampa(*pr, progetto, dati, titolo); });
        ExecModal(&dlg);
        return true;
    }
    return scritto;
}

} // namespace

} // namespace curavel::plevon

extern "C" __attribute__((visibility("default"))) int
ShowPlevon11UniFormDEsito(int utente, int, const char *richiesta, int *prodotto, char *errore, int dimensione)
{
    if (prodotto)
        *prodotto = 0;
    try {
        const bool uscita = curavel::plevon::esegui(utente, QString::fromUtf8(richiesta ? richiesta : ""), nullptr);
        if (prodotto)
            *prodotto = uscita ? 1 : 0;
        return 0;
    } catch (const curavel::IBError &e) {
        curavel::CopiaTestoC(e.Messaggio(), errore, dimensione);
    } catch (const curavel::plevon::ErroreProgetto &e) {
        curavel::CopiaTestoC(QString::fromUtf8(e.what()), errore, dimensione);
        return curavel::EsitoProgettoNonValido;
    } catch (const std::exception &e) {
        curavel::CopiaTestoC(QString::fromUtf8(e.what()), errore, dimensione);
    } catch (...) {
        curavel::CopiaTestoC(QStringLiteral("Errore sconosciuto"), errore, dimensione);
    }
    return -1;
}

extern "C" __attribute__((visibility("default"))) int
ShowPlevon11UniFormD(int utente, int riservato, const char *richiesta, char *errore, int dimensione)
{
    return ShowPlevon11UniFormDEsito(utente, riservato, richiesta, nullptr, errore, dimensione);
}
