// The recalls' send page over 100,000 recalls: the filter of ten days
// ("&Mostra", 2,000 recalls to be signalled), "&Sel. Tutto", and "&Invia SMS"
// up to the list written (the selected recalls locked and read as stored);
// the upload then finds no server and nothing is marked. Beside it the bare
// SELECT of the same rows on the same archive through the Firebird OO API and
// the same list text written to a plain file. Same run; each the minimum of 9
// rounds. The archive keeps forced writes on, as a real one has them: the
// locks of the 2,000 recalls (and their release, since nothing was sent) are
// page writes the bare SELECT does not make. BM_Richiami_Nudo/1 does the same bare work with that
// lock: the same UPDATE, the SELECT, the file, the rollback.
//
//   QT_QPA_PLATFORM=offscreen taskset -c 6,7 ./bench/bench_richiami
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <memory>

#include "AvvioBench.h"
#include "FirebirdNudo.h"

#include "foundation/Avvio.h"
#include "foundation/CatalogoImpostazioni.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/EditData.h"
#include "foundation/TabXForm.h"
#include "messaging/CodificaAnsi.h"
#include "messaging/RichiamiForm.h"
#include "platform/Dialoghi.h"
#include "platform/Formati.h"

using namespace curavel;

namespace {

const int richiami = Dimensione(100000);
// the filter's ten days of the hundred, one in five still to be signalled
const int selezionati = richiami / 50;
const QDate primo(2027, 1, 1);

struct Ambiente {
    QTemporaryDir dir;
    QString cartella, archivio;
    std::unique_ptr<ContestoFinestra> contesto;
    std::unique_ptr<TRichiamiForm> finestra;

    Ambiente()
    {
        cartella = dir.path() + "/";
        for (const char *s : {"dati", "bin", "temp", "user", "esporta"})
            QDir().mkpath(cartella + s);
        archivio = cartella + "dati/archivio.fdb";
        {
            IBDatabase db;
            CreaArchivio(db, archivio);
            // a hundred days of 1,000 recalls, one in five still to be signalled
            TransazionePropria tr(nullptr, &db);
            IBQuery q(nullptr, &db, &tr);
            q.SQL = {"INSERT INTO RICHIAMI (ID, DATACREAZIONE, DATARICHIAMO, TIPOINVIO, STATUS, CODICECLIENTE, "
                     "NOMECLIENTE, CODICEPROFESSIONISTA, NOMEPROFESSIONISTA, CODICEPRESTAZIONE, NOMEPRESTAZIONE, "
                     "NUMCELL, TESTOSUGGERITO) VALUES (:ID, :CREATO, :DATA, 'SMS', :STATUS, :CLIENTE, :NOME, 'A1', "
                     "'DOTT. VERDI', 'ECG', 'Elettrocardiogramma', :CELL, :TESTO)"};
            for (int i = 1; i <= richiami; ++i) {
                q.SetParam("ID", i);
                q.SetParam("CREATO", primo.addDays(-30));
                q.SetParam("DATA", primo.addDays(i % 100));
                q.SetParam("STATUS", i % 5 == 0 ? "DA SEGNALARE" : "SEGNALATO");
                q.SetParam("CLIENTE", QString::number(i % 9000));
                q.SetParam("NOME", QStringLiteral("PAZIENTE %1").arg(i));
                q.SetParam("CELL", QStringLiteral("333%1").arg(i, 7, 10, QChar('0')));
                q.SetParam("TESTO", QStringLiteral("Gentile paziente %1, è l´ora del controllo annuale con il "
                                                   "Dott. Verdi. Studio Rossi")
                                        .arg(i));
                q.ExecSQL();
            }
            tr.Commit();
            db.Close();
        }
        PreparaUtenti(cartella, archivio);
        contesto = std::make_unique<ContestoFinestra>(1);
        TTabXForm *t = (*contesto->CellaDataModule)->TabX();
        Impostazione::Scrivi(t, Chiave::MittenteSMS, "sms@studiorossi.it");
        Impostazione::Scrivi(t, Chiave::OggettoSMS, "Richiamo");
        Impostazione::Scrivi(t, Chiave::PrefissoSMS, "+39");
        Impostazione::Scrivi(t, Chiave::DirectoryEsportazioneSMS, cartella + "esporta/");
        // a port nobody listens on: the second engine gives up the upload at once
        Impostazione::Scrivi(t, Chiave::HostFTP, "127.0.0.1:9");
        Impostazione::Scrivi(t, Chiave::TipoFTP, "1");
        finestra = std::make_unique<TRichiamiForm>(nullptr, contesto->CellaDataModule);
        finestra->ButtonInviaRichiami->click();
        finestra->EditDataIniRich->setText(FormatiLibreria().DateToStr(primo.addDays(20)));
        finestra->EditDataFineRich->setText(FormatiLibreria().DateToStr(primo.addDays(29)));
    }
    ~Ambiente()
    {
        finestra.reset();
        contesto.reset();
    }
};

std::unique_ptr<Ambiente> g_ambiente;

void BM_Richiami_Finestra(benchmark::State &state)
{
    TRichiamiForm *f = g_ambiente->finestra.get();
    for (auto _ : state) {
        CopioneDialoghi copione;
        copione.Messaggio("Confermare invio SMS?", mrYes);
        f->ButtonMostra->click();
        f->ButtonSelTutto->click();
        f->ButtonInviaSMS->click();
        if (f->RichiamiSelezionati().size() != selezionati || !copione.Errori().isEmpty()) {
            state.SkipWithError(("invio non riuscito: " + copione.Errori().join("; ")).toStdString().c_str());
            break;
        }
    }
    state.counters["righe"] = double(f->RichiamiSelezionati().size());
}
BENCHMARK(BM_Richiami_Finestra)->Unit(benchmark::kMillisecond)->Apply(MinimoDi9);

// The same rows read by one SELECT through the bare Firebird OO API and their
// list written to a plain file; with /1 held first by the same bare UPDATE the
// sending makes to lock them, and let go (rolled back) at the end, as when
// nothing leaves.
void BM_Richiami_Nudo(benchmark::State &state)
{
    using namespace Firebird;
    const bool blocca = state.range(0) != 0;
    const QString file = g_ambiente->cartella + "esporta/nudo.xml";
    const char *filtro = " WHERE (ID IS NOT NULL) AND (DATARICHIAMO>=?) AND (DATARICHIAMO<=?) AND "
                         "(STATUS='DA SEGNALARE')";
    const QByteArray seleziona = QByteArray("SELECT * FROM RICHIAMI") + filtro,
                     aggiorna = QByteArray("UPDATE RICHIAMI SET ID=ID") + filtro;
    qint64 righe = 0;
    try {
        nudo::Attacco a(g_ambiente->archivio);
        for (auto _ : state) {
            ITransaction *tr = a.Inizia();
            if (blocca) {
                IStatement *u = a.Prepara(tr, aggiorna.constData());
                {
                    nudo::Messaggio m(a, u);
                    m.Data(0, primo.addDays(20));
                    m.Data(1, primo.addDays(29));
                    u->execute(&a.st, tr, m.Meta(), m.Dati(), nullptr, nullptr);
                }
                u->free(&a.st);
            }
            IStatement *s = a.Prepara(tr, seleziona.constData());
            QString testo = QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n<lista>\r\n");
            {
                nudo::Messaggio m(a, s);
                m.Data(0, primo.addDays(20));
                m.Data(1, primo.addDays(29));
                nudo::Riga r(a, s);
                const int cTesto = r.Indice("TESTOSUGGERITO"), cNome = r.Indice("NOMECLIENTE"),
                          cCell = r.Indice("NUMCELL");
                righe = nudo::Leggi(a, tr, s, &m, r, [&](nudo::Riga &v) {
                    testo += "<messaggio tipo=\"sms\" from=\"sms@studiorossi.it\">\r\n<oggetto>Richiamo</oggetto>\r\n"
                             "<testo>" +
                             QString::fromUtf8(v.Testo(cTesto)) +
                             "</testo>\r\n<contatti prefisso=\"+39\" suffisso=\"\">\r\n<contatto nome=\"" +
                             QString::fromUtf8(v.Testo(cNome)) + "\">" + QString::fromUtf8(v.Testo(cCell)) +
                             "</contatto>\r\n</contatti>\r\n</messaggio>\r\n";
                    return true;
                });
            }
            testo += "</lista>\r\n";
            s->free(&a.st);
            if (blocca)
                tr->rollback(&a.st);
            else
                tr->commit(&a.st);
            QFile f(file);
            if (!f.open(QIODevice::WriteOnly) || f.write(TestoWindows1252(testo)) < 0) {
                state.SkipWithError("file non scritto");
                break;
            }
            if (righe != selezionati) {
                state.SkipWithError("righe mancanti");
                break;
            }
        }
    } catch (const FbException &e) {
        state.SkipWithError(nudo::Errore(e).c_str());
    }
    state.counters["righe"] = double(righe);
}
BENCHMARK(BM_Richiami_Nudo)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Apply(MinimoDi9);

} // namespace

int main(int argc, char **argv)
{
    return EseguiBenchmark(
        argc, argv,
        [] {
            FormatiLibreria().ImpostaFormatiLibreria();
            g_ambiente = std::make_unique<Ambiente>();
        },
        [] { g_ambiente.reset(); });
}
