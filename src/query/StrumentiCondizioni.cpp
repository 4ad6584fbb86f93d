/*
 * Builds the tools that write conditions into the field grid and those that sum and sort the
 * answer, and registers them by IdStrumento. The condition tools first call PostaGriglia, then
 * show a dialog and compose the condition's text from what it returns; a dialog left without
 * confirmation changes nothing. Sorting takes another path: the dialog works on the engine, and
 * ApplicaOrdinamento then reads the engine's column codes, rewrites the answer's statement and
 * reopens it. Both sorting and summing need an open answer.
 */
#include "query/StrumentiCondizioni.h"

#include <QComboBox>
#include <QDebug>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

#include "foundation/EditData.h"
#include "foundation/Utilita.h"
#include "platform/Dialoghi.h"
#include "query/DialoghiCondizione.h"
#include "query/MotoreQuery.h"
#include "query/OrdinamentoTotali.h"
#include "query/QelIn1Form.h"
#include "query/QueryForm.h"

namespace curavel {

namespace {

bool data(int tipo) { return tipo == TipoCampo::Data || tipo == TipoCampo::DataOra; }

// Written without quotes: small integer, integer, word and float fields.
bool senzaApici(int tipo)
{
    return tipo == TipoCampo::Breve || tipo == TipoCampo::Intero || tipo == 4 || tipo == TipoCampo::Virgola;
}

// The condition of a row as the user would type it; one too long for the
// window's grid is refused with a message rather than cut.
void scriviCondizione(TQueryForm &f, int i, const QString &condizione)
{
    if (condizione.size() > f.LunghezzaCondizione()) {
        MessageDlg(QStringLiteral("La condizione supera i %1 caratteri che la griglia conserva: non viene scritta.")
                       .arg(f.LunghezzaCondizione()),
                   TipoMsg::Warning, mbOK, &f);
        return;
    }
    f.Griglia().ImpostaCondizione(i, condizione);
    f.VaiARiga(i);
}

// Hands the window's current data folder to the engine before asking it for the field's type, so
// the order of the two lines matters if the folder has changed since the last call.
int tipoDelCampo(TQueryForm &f, const QString &nome)
{
    f.Motore()->CartellaDati = f.Impostazioni().CartellaDati;
    return f.Motore()->DeterminaTipoCampo(nome);
}

// Either bound may be left empty, and with both empty the row keeps its condition. For an integer
// field ETA, 18 and 65 give (ETA>=18)AND(ETA<=65), while 65 alone as the upper bound gives
// (ETA<=65). Both ends are included.
void inserisciRange(TQueryForm &f)
{
    f.PostaGriglia();
    const int i = f.RigaCorrente();
    if (i < 0)
        return;
    const QString nome = f.Griglia().Riga(i).Nome;
    const int tipo = tipoDelCampo(f, nome);
    TRangeForm d(&f);
    d.TipoRange = data(tipo) ? QStringLiteral("Data") : QStringLiteral("Valore");
    d.TipoCampo = tipo;
    ExecModal(&d);
    if (d.Esito != 1)
        return;
    QString primo, secondo;
    bool apici = true;
    if (data(tipo)) {
        primo = d.EditData1->text();
        secondo = d.EditData2->text();
    } else {
        primo = d.Edit1->text();
        secondo = d.Edit2->text();
        apici = !senzaApici(tipo);
    }
    if (primo.isEmpty() && secondo.isEmpty())
        return;
    // Dates keep apici true and so become literals; for other fields senzaApici decides. Both
    // bounds go through here, so they are written alike.
    auto valore = [&](const QString &v) { return apici ? LetteraleSQL(v) : v; };
    QString c;
    if (!primo.isEmpty())
        c = '(' + nome + QStringLiteral(">=") + valore(primo) + ')';
    if (!primo.isEmpty() && !secondo.isEmpty())
        c += QStringLiteral("AND");
    if (!secondo.isEmpty())
        c += '(' + nome + QStringLiteral("<=") + valore(secondo) + ')';
    scriviCondizione(f, i, c);
}

// Writes an equality on the current row: 5 for an integer field COD gives (COD=5), while text and
// dates pass through LetteraleSQL. The dialog depends on the type, and the two report confirmation
// differently, Esito for dates and Risultato for the rest.
void inserisciValore(TQueryForm &f)
{
    f.PostaGriglia();
    const int i = f.RigaCorrente();
    if (i < 0)
        return;
    const QString nome = f.Griglia().Riga(i).Nome;
    const int tipo = tipoDelCampo(f, nome);
    QString valore;
    if (data(tipo)) {
        TQelDataForm d(&f);
        d.EditData1->clear();
        ExecModal(&d);
        if (d.Esito != 1)
            return;
        valore = d.EditData1->text();
    } else {
        TQelIn1Form d(&f);
        d.Edit1->clear();
        ExecModal(&d);
        if (d.Risultato != 1)
            return;
        valore = d.Edit1->text();
    }
    scriviCondizione(
        f, i, senzaApici(tipo) ? '(' + nome + '=' + valore + ')' : '(' + nome + '=' + LetteraleSQL(valore) + ')');
}

void editorCondizione(TQueryForm &f)
{
    f.PostaGriglia();
    const int i = f.RigaCorrente();
    if (i < 0)
        return;
    // The limit goes to the dialog because this tool writes straight to the grid, without the
    // length check of scriviCondizione.
    TEditCondForm d(&f, f.LunghezzaCondizione());
    d.Memo1->setPlainText(f.Griglia().Riga(i).Condizione);
    ExecModal(&d);
    if (d.Esito != 1)
        return;
    // the grid's own rules refuse the rows the user may not edit
    f.Griglia().ImpostaCondizione(i, TQueryForm::EliminaInvio2(d.Memo1->toPlainText()));
    f.VaiARiga(i);
}

// The answer's column name is optional: formula PREZZO*2 with name DOPPIO gives (CALC (PREZZO*2)
// AS DOPPIO), and without a name (CALC (PREZZO*2)).
void inserisciFormule(TQueryForm &f)
{
    f.PostaGriglia();
    const int i = f.RigaCorrente();
    if (i < 0)
        return;
    TFormuleForm d(&f, &f.Griglia(), i);
    ExecModal(&d);
    if (d.Esito != 1)
        return;
    const QString nome = d.EditNomeCampoRisposta->text();
    scriviCondizione(f, i,
                     QStringLiteral("(CALC (") + d.EditFormula->text() + ')' +
                         (nome.isEmpty() ? QString() : QStringLiteral(" AS ") + nome) + ')');
}

void raggruppaMesi(TQueryForm &f)
{
    f.PostaGriglia();
    const int i = f.RigaCorrente();
    if (i < 0)
        return;
    QStringList nomi;
    // Only rows that stand for a field are offered. Linked-table and join rows carry other Mostra
    // values and are left out before their type is asked, since their Nome or role is not that of
    // a selectable field.
    for (const RigaGriglia &r : f.Griglia().Righe())
        if ((r.Mostra == Mostra::Nascosto || r.Mostra == Mostra::Mostrato) && data(tipoDelCampo(f, r.Nome)))
            nomi << r.Nome;
    TRaggMesiForm d(&f, nomi);
    ExecModal(&d);
    if (d.Esito != 1)
        return;
    // the row on which F8 was pressed, whatever field it holds
    scriviCondizione(f, i, d.Espressione);
}

// Works only with a TIBFQuerForm engine and otherwise returns silently. The condition goes to the
// row of the field chosen in the dialog, not to the current row: IMPORTO summed as TOTALE gives
// (Calc (Sum(IMPORTO)) as TOTALE).
void inserisciSomma(TQueryForm &f)
{
    f.PostaGriglia();
    auto *fb = dynamic_cast<TIBFQuerForm *>(f.Motore());
    if (!fb)
        return;
    TCalcSommaForm d(&f, f.Impostazioni().NomeTabella, fb);
    if (ExecModal(&d) != mrOk)
        return;
    const QString campo = d.ComboCampo->currentText();
    const int i = f.Griglia().IndiceDiNome(campo);
    if (i < 0)
        return;
    scriviCondizione(f, i,
                     QStringLiteral("(Calc (Sum(") + campo + QStringLiteral(")) as ") + d.EditSomma->text() + ')');
}

void elabAvanzate(TQueryForm &f)
{
    f.PostaGriglia();
    // The dialog fills this through the pointer it receives; it stays empty when the dialog closes
    // without a choice, and then no tool runs.
    std::optional<IdStrumento> scelta;
    TElabAvanForm d(&f, f.Impostazioni().Ditta, &scelta, f.Stato().QueryBloccata, f.Stato().QueryAffiancata,
                    f.Stato().QuerySuccessiva, f.Stato().LivelloSuccessiva);
    if (!f.Paradox())
        d.ButtonQueryAffiancata->setText(QStringLiteral("Affiancamento tramite UNION"));
    ExecModal(&d);
    if (!scelta)
        return;
    const QString soloStorico = QStringLiteral("Operazione possibile solo in modalità Archivio Storico");
    if (scelta == IdStrumento::CampiVisibili) {
        f.Griglia().ModificaInterna = true;
        f.EseguiStrumento(*scelta);
        f.Griglia().ModificaInterna = false;
    } else if (scelta == IdStrumento::BloccaQuery) {
        // Declared first so that it lasts until the branch ends, covering both the tool's changes
        // to the grid and the move to the last row.
        const TQueryForm::GriglieFerme ferme(f);
        f.Griglia().ModificaInterna = true;
        f.EseguiStrumento(*scelta);
        f.Griglia().ModificaInterna = false;
        f.VaiARiga(f.Griglia().Conta() - 1);
    } else if (scelta == IdStrumento::TogliQueryAffiancata) {
        if (MessageDlg(QStringLiteral("Elimino l'ultima query affiancata?"), TipoMsg::Confirmation, mbOK | mbCancel,
                       &f) == mrOk)
            f.EseguiStrumento(*scelta);
    } else if (scelta == IdStrumento::PassaPrecedente || scelta == IdStrumento::PassaSuccessiva) {
        if (!f.Stato().ModalitaStorico) {
            MessageDlg(soloStorico, TipoMsg::Information, mbOK, &f);
            return;
        }
        f.Griglia().ModificaInterna = true;
        f.EseguiStrumento(*scelta);
        f.Griglia().ModificaInterna = false;
    } else if (scelta == IdStrumento::EliminaSuccessiva) {
        if (!f.Stato().ModalitaStorico) {
            MessageDlg(soloStorico, TipoMsg::Information, mbOK, &f);
            return;
        }
        if (MessageDlg(QStringLiteral("Elimino la query successiva?"), TipoMsg::Confirmation, mbOK | mbCancel, &f) ==
            mrOk)
            f.EseguiStrumento(*scelta);
    } else {
        f.EseguiStrumento(*scelta);
    }
}

// Keeps the engine's column order, so a position in this list is also the column index the engine
// expects in TipoCampoRisposta and Codice.
CampiRisposta campiRisposta(TQueryForm &f)
{
    CampiRisposta campi;
    TMotoreQuery *m = f.Motore();
    const QStringList nomi = m->NomiCampiRisposta();
    for (int c = 0; c < nomi.size(); ++c)
        campi.emplace_back(nomi[c], m->TipoCampoRisposta(c));
    return campi;
}

void somma(TQueryForm &f)
{
    if (!f.RispostaAperta())
        return;
    TSommaForm d(&f, campiRisposta(f), f.Motore());
    if (!f.Paradox())
        d.setFont(f.font());
    ExecModal(&d);
}

void ordina(TQueryForm &f)
{
    if (!f.RispostaAperta())
        return;
    // the answer's layout as the user left it: reopening gives its columns their defaults
    const TQueryForm::AspettoConservato aspetto(f);
    TOrdETotForm d(&f, campiRisposta(f), f.Motore());
    if (!f.Paradox())
        d.setFont(f.font());
    ExecModal(&d);
    if (d.Esito == 1) {
        f.UltimaStampa().ProgettoReportAttuale = false;
        const TQueryForm::GriglieFerme ferme(f);
        ApplicaOrdinamento(f);
    }
}

} // namespace

// Drops lines from the end up to and including the last one holding ORDER BY: SELECT *, FROM T,
// ORDER BY, 2 leaves the first two. A statement without such a line comes back empty, so call it
// only when a sort has been appended, as ApplicaOrdinamento does.
QStringList TogliOrdinamento(QStringList sql)
{
    while (!sql.isEmpty()) {
        const QString ultima = sql.takeLast();
        if (ultima.contains(QLatin1String("ORDER BY")))
            break;
    }
    return sql;
}

void ApplicaOrdinamento(TQueryForm &f)
{
    TMotoreQuery *m = f.Motore();
    const QStringList nomi = m->NomiCampiRisposta();
    bool ordinata = false, decrescente = false;
    for (int c = 0; c < nomi.size(); ++c) {
        // A code of 100 or more marks a sorted column, and one above 9999 a descending sort. One
        // descending column is enough to set the direction for the whole key.
        ordinata = ordinata || m->Codice(c) >= 100;
        decrescente = decrescente || m->Codice(c) > 9999;
    }
    const QStringList prima = m->SQLRisposta();
    QStringList sql = m->OrdinamentoApplicato ? TogliOrdinamento(prima) : prima;
    // With no sort asked for and none applied there is nothing to reopen. When one was applied,
    // the code goes on with the stripped statement, which is how a sort gets removed.
    if (!ordinata && !m->OrdinamentoApplicato)
        return;
    if (ordinata) {
        // the key's places; a stored place beyond them takes no part
        QStringList posti(31);
        // Places index the list from 0. With columns A, B, C, where C has place 1 and A place 2,
        // the key is C, A on Paradox and 3, 1 elsewhere, as the other engine gets column numbers.
        // If two columns share a place, the later one takes it.
        for (int c = 0; c < nomi.size(); ++c) {
            const int p = EstraiPosizioneOrdinamento(m->Codice(c));
            if (p >= 1 && p <= 31)
                posti[p - 1] = f.Paradox() ? nomi[c] : QString::number(c + 1);
        }
        // Unused places are removed before the lines are joined, so places 1 and 3 give a key of
        // two entries with a single comma between them.
        posti.removeAll(QString());
        sql << QStringLiteral("ORDER BY");
        // every key of a descending sort is descending
        const QString verso = decrescente ? QStringLiteral(" DESCENDING") : QString();
        for (int i = 0; i < posti.size(); ++i)
            sql << posti[i] + verso + (i + 1 < posti.size() ? QStringLiteral(", ") : QString());
    }
    const Esito riaperta = m->RiapriRisposta(sql);
    if (riaperta) {
        // Set only after the reopening succeeds. On failure the flag keeps describing the earlier
        // statement, which is the one reopened below, so the next call still knows whether there
        // are sort lines to strip.
        m->OrdinamentoApplicato = ordinata;
        return;
    }
    MessageDlg(QStringLiteral("Impossibile ordinare la risposta:\r\n") + riaperta.Testo(), TipoMsg::Warning, mbOK, &f);
    // back to the answer as it was; the operator was told already
    if (const Esito indietro = m->RiapriRisposta(prima); !indietro)
        qWarning().noquote() << "Risposta non riaperta com'era:" << indietro.Testo();
}

void InstallaStrumentiCondizioni()
{
    auto &s = TQueryForm::Strumenti();
    s[IdStrumento::InserisciRange] = inserisciRange;
    s[IdStrumento::InserisciFormule] = inserisciFormule;
    s[IdStrumento::RaggruppaMesi] = raggruppaMesi;
    s[IdStrumento::EditorCondizione] = editorCondizione;
    s[IdStrumento::InserisciValore] = inserisciValore;
    s[IdStrumento::ElabAvanzate] = elabAvanzate;
    s[IdStrumento::InserisciSomma] = inserisciSomma;
    s[IdStrumento::Somma] = somma;
    s[IdStrumento::Ordina] = ordina;
}

} // namespace curavel
