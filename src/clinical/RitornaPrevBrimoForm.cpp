#include "clinical/RitornaPrevBrimoForm.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

#include "document_data/TipiDocumento.h"
#include "documents/FattureForm.h"
#include "foundation/BloccoRiga.h"
#include "foundation/CatalogoImpostazioni.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/IconaCuravel.h"
#include "foundation/KitForm.h"
#include "foundation/TabXForm.h"
#include "platform/Dialoghi.h"
#include "platform/IBDatabase.h"

namespace curavel {

TRitornaPrevBrimoForm::TRitornaPrevBrimoForm(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("RitornaPrevBrimoForm"));
    setWindowTitle(QStringLiteral("Accetta preventivo"));
    CaricaIconaCuravel(this);
    auto *gruppo = new QGroupBox(this);
    gruppo->setObjectName(QStringLiteral("GroupTipoScelta"));
    RadioTipoScelta = new QButtonGroup(this);
    RadioTipoScelta->setObjectName(QStringLiteral("RadioTipoScelta"));
    auto *voci = new QVBoxLayout(gruppo);
    int i = 0;
    for (const char *testo : {"Accetta tutte le prestazioni", "Accetta solo le prestazioni urgenti",
                              "Rimani senza fare nulla", "Chiudi senza fare nulla"}) {
        auto *b = new QRadioButton(QString::fromLatin1(testo), gruppo);
        b->setObjectName("RadioTipoScelta" + QString::number(i));
        RadioTipoScelta->addButton(b, i++);
        voci->addWidget(b);
    }
    RadioTipoScelta->button(0)->setChecked(true);
    auto *v = new QVBoxLayout(this);
    v->addWidget(gruppo);
    v->addLayout(RigaOkCancel(this, ButtonOk, ButtonCancel, QStringLiteral("Ok"), QStringLiteral("Cancel")));
    ButtonOk->setDefault(true);
    connect(ButtonOk, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(ButtonCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    FinestraFissa(this, false);
    if (const QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());
}

int TRitornaPrevBrimoForm::ItemIndex() const { return RadioTipoScelta->checkedId(); }

int NuovoCicloDiCura(IBQuery &q, const QString &codiceCliente)
{
    q.Close();
    q.SQL = {QStringLiteral("SELECT"), QStringLiteral("  MAX(CICLODICURA) AS CICLO"), QStringLiteral("FROM"),
             QStringLiteral("  B_ESEGUITO"), QStringLiteral("WHERE"), QStringLiteral("  CODICEPAZIENTE=:CLIENTE")};
    q.SetParam(QStringLiteral("CLIENTE"), codiceCliente);
    q.Open();
    const int ciclo = q.Eof() ? 0 : q.Fields(0).AsInteger();
    q.Close();
    return ciclo + 1;
}

void RibaltaPreventivo(IBQuery &q, const RichiestaRibaltamento &r)
{
    // the estimate's rows that are services of the standard list
    auto righe = [&r](const QString &alias) {
        QStringList s = {QStringLiteral("    ") + r.tabellaRighe + " " + alias,
                         QStringLiteral("    INNER JOIN PRESTSTD %1S ON").arg(alias),
                         QStringLiteral("    %1.CODICEPRESTAZIONE=%1S.CODICEPRESTAZIONE").arg(alias),
                         QStringLiteral("  WHERE"), QStringLiteral("    %1.IDFATTURA=:ID").arg(alias)};
        if (r.soloUrgenti)
            s << QStringLiteral("    AND") << QStringLiteral("    %1.URGENTE=1").arg(alias);
        return s;
    };
    // Pending services first, counting every estimate row of theirs: the rows
    // inserted next are pending too and must not be raised.
    q.Close();
    q.SQL = QStringList{QStringLiteral("UPDATE B_ESEGUITO A SET"), QStringLiteral("  A.QUANTITA=COALESCE(A.QUANTITA,0)+("),
                        QStringLiteral("  SELECT COUNT(*) FROM")}
            + righe(QStringLiteral("R"))
            + QStringList{QStringLiteral("    AND R.CODICEPRESTAZIONE=A.CODICEPRESTAZIONE"),
                          QStringLiteral("    AND R.DENTE IS NOT DISTINCT FROM A.DENTE)"), QStringLiteral("WHERE"),
                          QStringLiteral("  A.CODICEPAZIENTE=:CLIENTE"), QStringLiteral("  AND"),
                          QStringLiteral("  A.DATAPRESTAZIONE IS NULL"), QStringLiteral("  AND EXISTS("),
                          QStringLiteral("  SELECT 1 FROM")}
            + righe(QStringLiteral("E"))
            + QStringList{QStringLiteral("    AND E.CODICEPRESTAZIONE=A.CODICEPRESTAZIONE"),
                          QStringLiteral("    AND E.DENTE IS NOT DISTINCT FROM A.DENTE)")};
    q.SetParam(QStringLiteral("ID"), r.idPreventivo);
    q.SetParam(QStringLiteral("CLIENTE"), r.codiceCliente);
    q.ExecSQL();
    q.Close();
    // The others become rows of the new cycle; rows of that cycle are this
    // statement's own, so a repeated service is inserted each time.
    q.SQL = QStringList{QStringLiteral("INSERT INTO B_ESEGUITO("),
                        QStringLiteral("  ID,CODICEPAZIENTE,CODICEPRESTAZIONE,DENTE,PREZZOPRESTAZIONE,QUANTITA,"),
                        QStringLiteral("  NOMEPRESTAZIONE,LIVELLOTARIFFA,CODICEPREVENTIVO,CICLODICURA)"),
                        QStringLiteral("SELECT"),
                        QStringLiteral("  GEN_ID(ID_B_ESEGUITO_COUNTER,1),CAST(:CLIENTE AS VARCHAR(10)),"),
                        QStringLiteral("  B.CODICEPRESTAZIONE,B.DENTE,B.PREZZOUNITARIO,B.QUANTITA,B.DESCRIZIONE,"),
                        QStringLiteral("  B.LIVELLOTARIFFA,CAST(:ID2 AS INTEGER),CAST(:CICLO AS INTEGER)"),
                        QStringLiteral("FROM(SELECT"),
                        QStringLiteral("    B.CODICEPRESTAZIONE,B.DENTE,B.PREZZOUNITARIO,B.QUANTITA,B.DESCRIZIONE,"),
                        QStringLiteral("    B.LIVELLOTARIFFA,B.NRIGA"),
                        QStringLiteral("  FROM")}
            + righe(QStringLiteral("B"))
            + QStringList{QStringLiteral("    AND NOT EXISTS("),
                          QStringLiteral("      SELECT 1 FROM B_ESEGUITO A"),
                          QStringLiteral("      WHERE A.CODICEPAZIENTE=:CLIENTE2"),
                          QStringLiteral("      AND A.DATAPRESTAZIONE IS NULL"),
                          QStringLiteral("      AND A.CICLODICURA IS DISTINCT FROM :CICLO2"),
                          QStringLiteral("      AND A.CODICEPRESTAZIONE=B.CODICEPRESTAZIONE"),
                          QStringLiteral("      AND A.DENTE IS NOT DISTINCT FROM B.DENTE)"),
                          QStringLiteral("  ) B"),
                          QStringLiteral("ORDER BY B.NRIGA")};
    q.SetParam(QStringLiteral("ID"), r.idPreventivo);
    q.SetParam(QStringLiteral("ID2"), r.idPreventivo);
    q.SetParam(QStringLiteral("CLIENTE"), r.codiceCliente);
    q.SetParam(QStringLiteral("CLIENTE2"), r.codiceCliente);
    q.SetParam(QStringLiteral("CICLO"), r.ciclo);
    q.SetParam(QStringLiteral("CICLO2"), r.ciclo);
    q.ExecSQL();
    q.Close();
}

void AccettaPreventivoBrimo(TFattureForm *form)
{
    IBQuery *qf = form->QueryFatture;
    if (!qf->Active() || qf->IsEmpty()) {
        Avviso(QStringLiteral("La tabella è vuota"), form);
        return;
    }
    const QString cliente = qf->FieldByName(QStringLiteral("CODICECLIENTE")).AsString();
    if (cliente.isEmpty()) {
        Avviso(QStringLiteral("Il documento non è intestato"), form);
        return;
    }
    const QString id = qf->FieldByName(QStringLiteral("ID")).AsString();
    form->CodiceCorrente = id;
    const DescrittoreDocumento *d = form->Tipo();
    IBTransaction *tr = form->Transazione2;
    IBQuery *q = form->QueryAux2;
    // a fresh snapshot, so that the checks see what others committed
    q->Close();
    if (tr->InTransaction())
        tr->Commit();
    tr->StartTransaction();
    // the state too: the list's snapshot may predate another acceptance
    q->SQL = {QStringLiteral("SELECT"), QStringLiteral("  STATODOCUMENTO,DURATAPIANO,PERIODCONTROLLI"), QStringLiteral("FROM"),
              QStringLiteral("  ") + d->Testata(), QStringLiteral("WHERE"), QStringLiteral("  ID=:ID")};
    q->SetParam(QStringLiteral("ID"), id.toLongLong());
    q->Open();
    const bool presente = !q->Eof();
    const QString stato = presente ? q->Fields(0).AsString() : QString();
    const bool senzaDurata = presente && q->Fields(1).IsNull(), senzaPeriodo = presente && q->Fields(2).IsNull();
    q->Close();
    if (!presente) {
        Avviso(QStringLiteral("Il record selezionato è già stato cancellato da un altro utente"), form);
        return;
    }
    // the list shows these columns only in basic mode: read with the row
    if (form->TipoDocumento == TipoPreFattura && Impostazione::Attiva(form->TabX(), Chiave::ModalitaOpBasic)) {
        if (senzaDurata) {
            Avviso(QStringLiteral("Manca la durata piano"), form);
            return;
        }
        if (senzaPeriodo) {
            Avviso(QStringLiteral("Manca la periodicità controlli"), form);
            return;
        }
    }
    {
        // only the warning matters: another workstation's lock fails the write below
        TDataModuleCuravelF *dm = form->DataModule();
        BloccoRiga::Prendi([dm, d, id](bool blocca) { return (dm->*(d->checkLock))(id, blocca); });
    }
    int scelta = TRitornaPrevBrimoForm::AccettaTutte;
    {
        TRitornaPrevBrimoForm dlg(form);
        if (ExecModal(&dlg) != mrOk)
            return;
        scelta = dlg.ItemIndex();
    }
    if (scelta == TRitornaPrevBrimoForm::Rimani)
        return;
    if (scelta == TRitornaPrevBrimoForm::Chiudi) {
        form->close();
        return;
    }
    if (stato == QLatin1String("ACCETTATO")) {
        Avviso(QStringLiteral("Attenzione: il preventivo risulta già accettato"), form);
        return;
    }
    if (stato == QLatin1String("RIFIUTATO")) {
        Avviso(QStringLiteral("Attenzione: il preventivo risulta rifiutato"), form);
        return;
    }
    RichiestaRibaltamento r;
    r.tabellaRighe = d->Righe();
    r.idPreventivo = id.toLongLong();
    r.codiceCliente = cliente;
    r.soloUrgenti = scelta == TRitornaPrevBrimoForm::AccettaUrgenti;
    q->SQL = {QStringLiteral("SELECT"), QStringLiteral("  COUNT(*) AS TOT"), QStringLiteral("FROM"),
              QStringLiteral("  ") + r.tabellaRighe + QStringLiteral(" A"), QStringLiteral("  INNER JOIN PRESTSTD B ON"),
              QStringLiteral("  A.CODICEPRESTAZIONE=B.CODICEPRESTAZIONE"), QStringLiteral("WHERE"),
              QStringLiteral("  A.IDFATTURA=:ID")};
    if (r.soloUrgenti)
        q->SQL << QStringLiteral("  AND") << QStringLiteral("  A.URGENTE=1");
    q->SetParam(QStringLiteral("ID"), r.idPreventivo);
    q->Open();
    const int utili = q->Fields(0).AsInteger();
    q->Close();
    if (utili == 0) {
        Avviso(QStringLiteral("Attenzione: non sono stati rilevati dati utili per il ribaltamento"), form);
        return;
    }
    try {
        GuardiaScrittura g(tr);
        r.ciclo = NuovoCicloDiCura(*q, cliente);
        RibaltaPreventivo(*q, r);
        q->SQL = {QStringLiteral("UPDATE ") + d->Testata() + QStringLiteral(" SET"),
                  QStringLiteral("STATODOCUMENTO='ACCETTATO'"), QStringLiteral("WHERE"), QStringLiteral("  ID=:ID")};
        q->SetParam(QStringLiteral("ID"), r.idPreventivo);
        q->ExecSQL();
        q->Close();
        g.Conferma();
    } catch (const IBError &e) {
        q->Close();
        MessageDlg(QStringLiteral("Errore interno durante il ribaltamento:\r") + e.Messaggio(), TipoMsg::Error, mbOK,
                   form);
        return;
    }
    form->close();
}

} // namespace curavel
