// How the agenda's row grids look and are kept: each user's column widths,
// the patient name hidden by the menu or by the timer, the popup items that
// the settings switch off, the decoded telephones.
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QTimer>

#include "agenda/AgendaForm.h"
#include "foundation/BloccoRiga.h"
#include "foundation/CatalogoImpostazioni.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/ModelloQuery.h"
#include "foundation/TabXForm.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"

namespace curavel {

namespace {
const QString PrefissoDimCol = QStringLiteral("DIM_COL_");

QString chiaveColonna(TModelloAgenda *m, int colonna, const char *suffisso)
{
    return PrefissoDimCol + m->NomeCampo(colonna).toUpper() + QLatin1String(suffisso);
}
} // namespace

// ---------------------------------------------------------------- column widths

void TAgendaForm::InizializzaBufferDimCol()
{
    TabDimColDettagli.clear();
    TabDimColTuttiApp.clear();
    for (const auto &[nome, testo] : TabX()->ValoriTabXConPrefisso(PrefissoDimCol)) {
        // a width this window did not write is no width
        const std::optional<qint64> dim = FormatiLibreria().StrToInt(testo.trimmed());
        if (!dim || *dim <= 0 || *dim > 32767)
            continue;
        (nome.endsWith(QLatin1String("_D")) ? TabDimColDettagli : TabDimColTuttiApp)[nome] = int(*dim);
    }
    dimColLette_ = TabDimColDettagli;
    for (auto it = TabDimColTuttiApp.cbegin(); it != TabDimColTuttiApp.cend(); ++it)
        dimColLette_[it.key()] = it.value();
}

void TAgendaForm::SalvaBufferDimCol()
{
    TTabXForm *tx = TabX();
    for (const QMap<QString, int> *buffer : {&TabDimColDettagli, &TabDimColTuttiApp})
        for (auto it = buffer->cbegin(); it != buffer->cend(); ++it) {
            // a width that did not change is already there
            const auto letta = dimColLette_.constFind(it.key());
            if (letta != dimColLette_.cend() && letta.value() == it.value())
                continue;
            if (tx->SettaValoreTabX(it.key(), QString::number(it.value()), true))
                dimColLette_[it.key()] = it.value();
        }
}

void TAgendaForm::settaColonnaNelBuffer(QTableView *g, TModelloAgenda *m, QMap<QString, int> &buffer,
                                        const char *suffisso, int colonna)
{
    // a hidden column has no width to tell
    if (colonna < 0 || colonna >= m->columnCount() || g->isColumnHidden(colonna))
        return;
    const int larghezza = g->columnWidth(colonna);
    if (larghezza > 0)
        buffer[chiaveColonna(m, colonna, suffisso)] = larghezza;
}

void TAgendaForm::settaColonneNelBuffer(QTableView *g, TModelloAgenda *m, QMap<QString, int> &buffer,
                                        const char *suffisso)
{
    if (!m || !m->Query() || !m->Query()->Active())
        return;
    for (int c = 0; c < m->columnCount(); ++c)
        settaColonnaNelBuffer(g, m, buffer, suffisso, c);
}

void TAgendaForm::recuperaColonneDalBuffer(QTableView *g, TModelloAgenda *m, const QMap<QString, int> &buffer,
                                           const char *suffisso)
{
    for (int c = 0; c < m->columnCount(); ++c) {
        const auto it = buffer.constFind(chiaveColonna(m, c, suffisso));
        if (it == buffer.cend())
            continue;
        if (g->isColumnHidden(c))
            m->ImpostaLarghezzaNascosta(c, it.value()); // shown again at this width
        else
            g->setColumnWidth(c, it.value());
    }
}

void TAgendaForm::SettaColonnaDettagliNelBuffer(int colonna)
{
    settaColonnaNelBuffer(GridDettagli, SourceDettagli, TabDimColDettagli, "_D", colonna);
}

void TAgendaForm::SettaColonnaTuttiAppNelBuffer(int colonna)
{
    settaColonnaNelBuffer(GridTuttiApp, SourceTuttiApp, TabDimColTuttiApp, "_T", colonna);
}

void TAgendaForm::SettaColonneDettagliNelBuffer()
{
    settaColonneNelBuffer(GridDettagli, SourceDettagli, TabDimColDettagli, "_D");
}

void TAgendaForm::SettaColonneTuttiAppNelBuffer()
{
    settaColonneNelBuffer(GridTuttiApp, SourceTuttiApp, TabDimColTuttiApp, "_T");
}

void TAgendaForm::RecuperaColonneDettagliDalBuffer()
{
    recuperaColonneDalBuffer(GridDettagli, SourceDettagli, TabDimColDettagli, "_D");
}

void TAgendaForm::RecuperaColonneTuttiAppDalBuffer()
{
    recuperaColonneDalBuffer(GridTuttiApp, SourceTuttiApp, TabDimColTuttiApp, "_T");
}

// ---------------------------------------------------------------- the patient name

void TAgendaForm::NascondiNomePaziente(bool mostra)
{
    const bool pagina1 = modo_ <= 2;
    QTableView *g = pagina1 ? GridDettagli : GridTuttiApp;
    TModelloAgenda *m = pagina1 ? SourceDettagli : SourceTuttiApp;
    const int c = m->ColonnaPerNome(QStringLiteral("COGNOMENOME"));
    if (c < 0)
        return;
    if (!mostra) {
        if (pagina1)
            SettaColonnaDettagliNelBuffer(c);
        else
            SettaColonnaTuttiAppNelBuffer(c);
    }
    ImpostaVisibileColonna(g, c, mostra);
}

void TAgendaForm::NascondiMostranomepaziente1Click()
{
    if (!nomeNascosto_) {
        TimerNascondiNomePazienteAuto->stop();
        NascondiNomePaziente(false);
        nomeNascosto_ = true;
        NascondiMostranomepaziente1->setText(QStringLiteral("Mostra nome paziente"));
    } else {
        NascondiNomePaziente(true);
        nomeNascosto_ = false;
        NascondiMostranomepaziente1->setText(QStringLiteral("Nascondi nome paziente"));
    }
}

// ---------------------------------------------------------------- popup items

void TAgendaForm::PersonalizzaVisualizzazioneVociPopUp()
{
    TTabXForm *tx = TabX();
    if (Impostazione::Attiva(tx, Chiave::AbilitaGestVociPopup)) {
        QStringList spente;
        IBQuery *q = QueryAux1;
        q->Close();
        q->SQL = {QStringLiteral("SELECT TRIM(LEADING 'VocePopup' FROM NOME) AS VOCE,"),
                  QStringLiteral("COALESCE(TESTO,'0') AS VALORE"), QStringLiteral("FROM TABX"),
                  QStringLiteral("WHERE NOME LIKE 'VocePopup%'")};
        q->Open();
        for (; !q->Eof(); q->Next())
            if (q->Fields(1).AsString() == QLatin1String("0"))
                spente << q->Fields(0).AsString();
        q->Close();
        for (QAction *a : PopupMenuDettagli->actions())
            if (!a->isSeparator() && spente.contains(a->objectName())) {
                a->setEnabled(false);
                a->setVisible(false);
            }
    }
    if (Editazioneestesa1->isVisible()
        && Impostazione::Attiva(tx, Chiave::EditazioneRapida))
        Editazioneestesa1->setText(QStringLiteral("Editazione rapida"));
}

// ---------------------------------------------------------------- decoded telephones

QString TAgendaForm::TelefonoDecodificatoDi(const QString &codiceCliente)
{
    if (codiceCliente.isEmpty())
        return {};
    const auto it = telefoni_.constFind(codiceCliente);
    if (it != telefoni_.cend())
        return it.value();
    QString testo;
    DataModule()->DecodificaTelefonoNote(codiceCliente, testo);
    telefoni_.insert(codiceCliente, testo);
    return testo;
}

} // namespace curavel
