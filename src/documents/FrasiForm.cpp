/*
 * Lets the operator browse, edit and search the rows of table FRASI, each with a code, a title and
 * a text. The constructor puts its fields on the frames of TFormRegistro and then hands the base
 * class a ConfigurazioneRegistro, whose callbacks clear, fill and read those fields when the base
 * class needs them. MostraRigaCorrente copies the row under the list's cursor into the read-only
 * fields of the browse and search frames. The same form becomes a picker through SettaPerRicerca,
 * while AvviaFrasiForm opens it as a window of its own.
 */
#include "documents/FrasiForm.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>

#include "documents/OperazioniTesto.h"
#include "foundation/Avvio.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/KitForm.h"
#include "foundation/ModelloQuery.h"
#include "foundation/RVMGrid.h"
#include "foundation/Utilita.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"

namespace curavel {

namespace {

QPlainTextEdit *memo(QWidget *parent, const QString &nome, bool solaLettura)
{
    auto *m = new QPlainTextEdit(parent);
    m->setObjectName(nome);
    m->setReadOnly(solaLettura);
    // Tab moves on to the next field, as in the single-line fields, instead of putting a tab
    // character into the phrase.
    m->setTabChangesFocus(true);
    m->setMaximumHeight(90);
    return m;
}

// A typed text as stored: apostrophes as "´", an empty text as an empty text rather than NULL.
QVariant testoMemorizzato(const QString &testo) { return QVariant(ApostrofoInAcuto(testo)); }

} // namespace

// ---------------------------------------------------------------- grid cells

QString TDelegatoFrasi::Testo(const QModelIndex &indice)
{
    // The edit role is asked for the value itself. A text that arrives as bytes is decoded here as
    // UTF-8; other types take the usual conversion of TModelloQuery.
    const QVariant v = indice.data(Qt::EditRole);
    if (v.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(v.toByteArray());
    return TModelloQuery::Testo(v);
}

void TDelegatoFrasi::paint(QPainter *p, const QStyleOptionViewItem &opzione, const QModelIndex &indice) const
{
    // the cursor's row keeps the selection colours, so that the current phrase stays visible
    const bool scelta = opzione.state & QStyle::State_Selected;
    // The view paints its other cells with the same painter, so the pen and font set below must be
    // undone by restore().
    p->save();
    p->fillRect(opzione.rect, scelta ? opzione.palette.highlight() : opzione.palette.base());
    p->setPen(scelta ? opzione.palette.highlightedText().color() : QColor(Qt::black));
    p->setFont(opzione.font);
    // Only the left and top edges move: a cell 100 wide and 20 high leaves the text an area of 98
    // by 18. No word wrap is asked for, so a long phrase runs on in one line until its own line
    // break.
    p->drawText(opzione.rect.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop, Testo(indice));
    p->restore();
}

// ---------------------------------------------------------------- form

TFrasiForm::TFrasiForm(QWidget *owner, TDataModuleCuravelF **rifDataModule)
    : TFormRegistro(owner, rifDataModule, QStringLiteral("FrasiForm"))
{
    // QueryFrasi and GridFrasi are further names for the list query and grid of the base class,
    // not objects of their own.
    QueryFrasi = QueryLista();
    QueryFrasi->setObjectName(QStringLiteral("QueryFrasi"));
    GridFrasi = Griglia();
    // setItemDelegate does not take ownership, so the grid is also made the delegate's parent and
    // deletes it with itself.
    Griglia()->setItemDelegate(new TDelegatoFrasi(Griglia()));

    // browse frame
    EditTitolo1 = CampoRiga(FrameConsultazione(), CampiConsultazione(), QStringLiteral("Titolo"),
                            QStringLiteral("EditTitolo1"), QStringLiteral("TITOLO"));
    // Unlike EditTitolo1, which is created with its column name, this memo is given no column;
    // MostraRigaCorrente fills it.
    MemoFrasi1 = memo(FrameConsultazione(), QStringLiteral("MemoFrasi1"), true);
    AggiungiRiga(CampiConsultazione(),
                 PulsanteDidascalia(FrameConsultazione(), QStringLiteral("DidascaliaMemoFrasi1"),
                                    QStringLiteral("Frase"), MemoFrasi1),
                 MemoFrasi1);

    // edit frame
    EditTitolo2 = Campo(FrameEditazione(), QStringLiteral("EditTitolo2"), 10);
    AggiungiRiga(
        CampiEditazione(),
        PulsanteDidascalia(FrameEditazione(), QStringLiteral("ButtonTitolo"), QStringLiteral("Titolo"), EditTitolo2),
        EditTitolo2);
    MemoFrasi2 = memo(FrameEditazione(), QStringLiteral("MemoFrasi2"), false);
    AggiungiRiga(
        CampiEditazione(),
        PulsanteDidascalia(FrameEditazione(), QStringLiteral("ButtonFrase"), QStringLiteral("Frase"), MemoFrasi2),
        MemoFrasi2);

    // search frame: the criteria, the current phrase in a column beside them
    EditCodice3 = CampoCriterio(QStringLiteral("Codice"), QStringLiteral("EditCodice3"), 10);
    EditTitolo3 = CampoCriterio(QStringLiteral("Titolo"), QStringLiteral("EditTitolo3"), 10);
    EditFrase3 = CampoCriterio(QStringLiteral("Frase"), QStringLiteral("EditFrase3"), 0);
    EditCodiceCorrente3 = CampoSolaLettura(FrameRicerche(), QStringLiteral("EditCodiceCorrente3"));
    EditTitoloCorrente3 = CampoSolaLettura(FrameRicerche(), QStringLiteral("EditTitoloCorrente3"));
    MemoFrasiCorrente3 = memo(FrameRicerche(), QStringLiteral("MemoFrasiCorrente3"), true);
    // Must follow the three CampoCriterio calls, and relies on each having added one row at the
    // end. With 4 rows in the grid prima is 1, and the current code, title and phrase go to rows
    // 1, 2 and 3, beside their criteria.
    const int prima = CampiRicerche()->rowCount() - 3;
    CampiRicerche()->addWidget(EditCodiceCorrente3, prima, 2);
    CampiRicerche()->addWidget(EditTitoloCorrente3, prima + 1, 2);
    CampiRicerche()->addWidget(MemoFrasiCorrente3, prima + 2, 2);
    CampiRicerche()->setColumnStretch(2, 1);

    TDataModuleCuravelF *dm = DataModule();
    ConfigurazioneRegistro c;
    c.Titolo = QStringLiteral("Gestione Frasi");
    c.Tabella = QStringLiteral("FRASI");
    c.SituazioneForm = dm->Situazioni().FormFrasi;
    c.SituazioneGriglia = dm->Situazioni().RVMGridFrasi;
    c.CalcolaCodice = [this] { return MassimoPiuUno(); };
    // blocca is passed straight through, so this one callback serves both values of the flag.
    c.Lock = [dm](const QString &codice, bool blocca) { return dm->CheckLock(Blocco::Frasi, {codice}, blocca); };
    c.Esiste = [this](const QString &codice) { return RigaPresente(codice); };
    // Each entry gives a column, how to empty its field, how to fill it from a row, and the value
    // to store. Storing changes the text: "l'esame" is saved, and later loaded, as "l´esame". A
    // new editable column needs an entry here as well as its field in the edit frame.
    c.Campi = {
        {QStringLiteral("TITOLO"), [this] { EditTitolo2->clear(); },
         [this](IBQuery *riga) { EditTitolo2->setText(riga->FieldByName(QStringLiteral("TITOLO")).AsString()); },
         [this] { return testoMemorizzato(EditTitolo2->text()); }},
        {QStringLiteral("MEMOFRASI"), [this] { MemoFrasi2->clear(); },
         [this](IBQuery *riga) { MemoFrasi2->setPlainText(riga->FieldByName(QStringLiteral("MEMOFRASI")).AsString()); },
         [this] { return testoMemorizzato(MemoFrasi2->toPlainText()); }},
    };
    // The callbacks capture the form and read its fields when they run, so they see what is typed
    // at that moment.
    c.CriteriRicerca = [this](QStringList &sql, QString &sommario) { criteri(sql, sommario); };
    c.AnnullaCriteri = [this] {
        EditCodice3->clear();
        EditTitolo3->clear();
        EditFrase3->clear();
    };
    // The configuration is moved away here, so everything in it must be set above this line.
    Configura(std::move(c));
}

void TFrasiForm::criteri(QStringList &sql, QString &sommario)
{
    // Only the code is trimmed; blanks around the title and the phrase reach the search. When the
    // call reports false the code field is emptied, and the other two criteria stay as typed.
    if (!CriteriRicercaFrasi(EditCodice3->text().trimmed(), EditTitolo3->text(), EditFrase3->text(), sql, sommario))
        EditCodice3->clear();
}

void TFrasiForm::SettaPerRicerca()
{
    // Page 1 is the search page, from which the operator returns with the chosen phrase.
    ImpostaModalitaRitorno(true);
    CambiaPagina(1);
}

void TFrasiForm::MostraRigaCorrente()
{
    TFormRegistro::MostraRigaCorrente();
    // On an empty list, or past its last row, valore gives empty strings, so no field keeps the
    // text of the row shown before.
    const bool riga = !ListaVuota() && !QueryLista()->Eof();
    auto valore = [&](const char *colonna) {
        return riga ? QueryLista()->FieldByName(QString::fromLatin1(colonna)).AsString() : QString();
    };
    MemoFrasi1->setPlainText(valore("MEMOFRASI"));
    EditCodiceCorrente3->setText(valore("CODICE"));
    EditTitoloCorrente3->setText(valore("TITOLO"));
    MemoFrasiCorrente3->setPlainText(valore("MEMOFRASI"));
}

void TFrasiForm::DopoApertura()
{
    TitoliColonne({{"CODICE", "Codice", 60}, {"TITOLO", "Titolo", 100}, {"MEMOFRASI", "Frase", 420}});
}

void AvviaFrasiForm(int utente, int finestra)
{
    Avvio a;
    a.controlli = ControlloArchivio | ControlloCartelle;
    // The form is not built here: AvviaFinestra receives the means to create it, together with the
    // checks to make. The form has no owner widget.
    a.creaForm = [](TDataModuleCuravelF **dm) -> TFormCuravel * { return new TFrasiForm(nullptr, dm); };
    AvviaFinestra(utente, finestra, a);
}

} // namespace curavel
