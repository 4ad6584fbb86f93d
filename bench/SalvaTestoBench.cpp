// Saving the rows of a document of 300 rows, as the rows page saves them
// (TFrameFattureTestoEdit::SalvaTesto: the lock released, the document's rows
// deleted, one bound INSERT per row, the totals in three VAT groups, the lock
// released again, one commit), beside the bare prepared DELETE and INSERTs of
// the same rows with one commit, in the same run and on the same archive;
// with forced writes (the engine's default: every commit and every start of a
// transaction waits for the disk) and without.
//
// Each the minimum of 9 rounds of 20 saves.
//
//   QT_QPA_PLATFORM=offscreen taskset -c 6,7 ./bench/bench_salva_testo
#include <QTemporaryDir>
#include <firebird/Interface.h>
#include <ibase.h>
#include <memory>
#include <stdexcept>

#include "../tests/support/ProprietarioContesto.h"
#include "AvvioBench.h"

#include "document_data/DataModuleDocumenti.h"
#include "documents/FrameFattureTestoEdit.h"
#include "documents/TabellaTesto.h"
#include "foundation/Avvio.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/TabXForm.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"
#include "platform/Importo.h"

using namespace curavel;

namespace {

constexpr int righe = 300;
constexpr qint64 idDocumento = 1;

// Sets the archive's forced writes, kept in its header page.
void scrittureForzate(const QString &file, bool forzate)
{
    using namespace Firebird;
    IMaster *master = fb_get_master_interface();
    ThrowStatusWrapper st(master->getStatus());
    IProvider *prov = master->getDispatcher();
    IXpbBuilder *dpb = master->getUtilInterface()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
    try {
        dpb->insertString(&st, isc_dpb_user_name, "SYSDBA");
        dpb->insertInt(&st, isc_dpb_force_write, forzate ? 1 : 0);
        const QByteArray nome = QFile::encodeName(file);
        IAttachment *att = prov->attachDatabase(&st, nome.constData(), dpb->getBufferLength(&st), dpb->getBuffer(&st));
        att->detach(&st);
    } catch (const FbException &) {
        dpb->dispose();
        prov->release();
        st.dispose();
        throw std::runtime_error("scritture forzate non impostate");
    }
    dpb->dispose();
    prov->release();
    st.dispose();
}

struct Ambiente {
    QTemporaryDir dir;
    QString archivio;
    std::unique_ptr<ContestoFinestra> contesto;
    std::unique_ptr<TTableTesto> tabella;
    std::unique_ptr<TFrameFattureTestoEdit> frame;
    bool inserimento = false, modificato = false;

    explicit Ambiente(bool forzate)
    {
        const QString c = dir.path() + "/";
        for (const char *s : {"dati", "bin", "temp", "user"})
            QDir().mkpath(c + s);
        archivio = c + "dati/archivio.fdb";
        IBDatabase db;
        CreaArchivio(db, archivio);
        esegui(db, "INSERT INTO FATTURE (ID, DATAFATTURA, NFATTURA, TIPOFATT, TIPOIVA, OP1) VALUES (1, "
                   "'2025-06-02', '00001', 'STD UNO', 2, 1)");
        // the rows: three VAT groups, a service on every third row
        esegui(db, QString("EXECUTE BLOCK AS DECLARE N INTEGER = 1; BEGIN WHILE (N <= %1) DO BEGIN "
                           "INSERT INTO RIGHE (IDFATTURA, NRIGA, QUANTITA, DESCRIZIONE, PREZZOUNITARIO, IMPORTO, "
                           "CODICEPRESTAZIONE, PERCENTUALE, ALIQUOTAIVA) VALUES (1, :N, 1 + MOD(:N, 3), "
                           "'Prestazione n. ' || :N, 12.5 + :N, (1 + MOD(:N, 3)) * (12.5 + :N), "
                           "IIF(MOD(:N, 3) = 0, 'VIS', NULL), 30, IIF(MOD(:N, 3) = 0, 22, IIF(MOD(:N, 3) = 1, 10, "
                           "0))); N = N + 1; END END")
                       .arg(righe));
        db.Close();
        scrittureForzate(archivio, forzate);
        PreparaUtenti(c, archivio);

        contesto = std::make_unique<ContestoFinestra>(1);
        tabella = std::make_unique<TTableTesto>();
        tabella->PrimaDellInserimento = [this] { return inserimento; };
        tabella->DopoModifica = [this] { modificato = true; };
        frame = std::make_unique<TFrameFattureTestoEdit>();
        frame->RifTabX = contesto->CellaTabX;
        frame->RifDataModule = contesto->CellaDataModule;
        frame->TipoDocumento = TipoFattura;
        frame->RifInserimentoAbilitato = &inserimento;
        frame->RifTestoModificato = &modificato;
        frame->SourceTesto = tabella.get();
        frame->Inizializza();
        inserimento = true;
        frame->CaricaTesto(QString::number(idDocumento));
        inserimento = false;
    }
    // Each round starts on fresh transactions: a retaining commit keeps one
    // transaction context, and while it or the frame's snapshot stays open no
    // collection may clear the rows deleted since.
    void nuovaTransazione()
    {
        for (TransazionePropria *tr :
             {Propria((*contesto->CellaDataModule)->TabX()->IBTransaction1()),
              dynamic_cast<TransazionePropria *>(frame->findChild<IBTransaction *>(QStringLiteral("Transazione2")))}) {
            tr->Commit();
            tr->StartTransaction();
        }
    }
    ~Ambiente()
    {
        frame.reset();
        tabella.reset();
        contesto.reset();
    }
};
// with and without forced writes
std::unique_ptr<Ambiente> g_ambiente[2];

void BM_SalvaTesto(benchmark::State &state)
{
    Ambiente &a = *g_ambiente[state.range(0)];
    a.nuovaTransazione();
    for (auto _ : state) {
        if (!a.frame->SalvaTesto(QString::number(idDocumento),
                                 (*a.contesto->CellaDataModule)->TabX()->IBTransaction1())) {
            state.SkipWithError("salvataggio fallito");
            break;
        }
    }
    state.counters["righe"] = righe;
}
BENCHMARK(BM_SalvaTesto)
    ->ArgName("scrittureForzate")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->Apply(MinimoDi9);

// The same rows by a bare prepared DELETE and INSERT, one commit.
void BM_SalvaTestoNudo(benchmark::State &state)
{
    Ambiente &a = *g_ambiente[state.range(0)];
    TTabXForm *tx = (*a.contesto->CellaDataModule)->TabX();
    IBQuery del(nullptr, tx->IBDatabase1(), tx->IBTransaction1());
    del.SQL = {"DELETE FROM RIGHE WHERE IDFATTURA=:ID"};
    IBQuery ins(nullptr, tx->IBDatabase1(), tx->IBTransaction1());
    ins.SQL = {"INSERT INTO RIGHE (IDFATTURA, NRIGA, QUANTITA, DESCRIZIONE, PREZZOUNITARIO, IMPORTO, "
               "CODICEPRESTAZIONE, PERCENTUALE, ALIQUOTAIVA) VALUES (:ID, :N, :Q, :D, :P, :I, :C, :PE, :A)"};
    const TTableTesto &t = *a.tabella;
    a.nuovaTransazione();
    auto importo = [](const QVariant &v) { return v.isNull() ? QVariant() : QVariant::fromValue(v.value<Importo>()); };
    for (auto _ : state) {
        GuardiaScrittura g(tx->IBTransaction1());
        del.SetParam("ID", idDocumento);
        del.ExecSQL();
        for (int r = 0; r < t.Righe(); ++r) {
            ins.SetParam("ID", idDocumento);
            ins.SetParam("N", t.ValoreRiga(r, TTableTesto::NRiga));
            ins.SetParam("Q", Importo::DaInteri(t.ValoreRiga(r, TTableTesto::Quantita).toInt()));
            ins.SetParam("D", t.ValoreRiga(r, TTableTesto::Descrizione));
            ins.SetParam("P", importo(t.ValoreRiga(r, TTableTesto::PrezzoUnitario)));
            ins.SetParam("I", importo(t.ValoreRiga(r, TTableTesto::Importo)));
            ins.SetParam("C", t.ValoreRiga(r, TTableTesto::CodicePrestazione));
            ins.SetParam("PE", importo(t.ValoreRiga(r, TTableTesto::Percentuale)));
            ins.SetParam("A", importo(t.ValoreRiga(r, TTableTesto::AliquotaIva)));
            ins.ExecSQL();
        }
        g.Conferma();
    }
    state.counters["righe"] = righe;
}
BENCHMARK(BM_SalvaTestoNudo)
    ->ArgName("scrittureForzate")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->Apply(MinimoDi9);

} // namespace

int main(int argc, char **argv)
{
    return EseguiBenchmark(
        argc, argv,
        [] {
            FormatiLibreria().ImpostaFormatiLibreria();
            g_ambiente[1] = std::make_unique<Ambiente>(true);
            g_ambiente[0] = std::make_unique<Ambiente>(false);
        },
        [] {
            g_ambiente[0].reset();
            g_ambiente[1].reset();
        });
}
