#pragma once
// The migration window on an older installation of the tests' own: the
// installation, the window, its memo and list, the choices and the run.
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

#include "Installazione.h"
#include "VecchiaInstallazione.h"
#include "migration/ImportDatiForm.h"

// Values in test failures read as values.
inline void PrintTo(const QVariant &v, std::ostream *os)
{
    *os << (v.isNull() ? std::string("NULL") : (std::string(v.typeName()) + ":" + v.toString().toStdString()));
}

namespace curavel::test {

inline QVariant d(int a, int m, int g) { return QDate(a, m, g); }
inline QVariant o(int h, int m, int s = 0) { return QTime(h, m, s); }

class ImportDati : public ConContesto {
protected:
    std::unique_ptr<VecchiaInstallazione> vecchia;
    std::unique_ptr<TImportDatiForm> f;

    void SetUp() override
    {
        ConContesto::SetUp();
        vecchia = std::make_unique<VecchiaInstallazione>(inst.path("vecchia"));
    }
    void TearDown() override
    {
        f.reset();
        ConContesto::TearDown();
    }
    // The company parameters that name the older installation, as the installation keeps them.
    void parametri(const QString &lavoro, const QString &archivio)
    {
        inst.Parametro(1, "Directory di lavoro Curavel", lavoro);
        inst.Parametro(1, "Archivio Vintrel Old", archivio);
    }
    void apri(bool conArchivioVecchio = true)
    {
        if (conArchivioVecchio && vecchia->archivio.isEmpty())
            vecchia->ArchivioVecchio();
        parametri(QString(vecchia->lavoro).replace('/', '\\'), vecchia->archivio);
        ApriContesto();
        f = std::make_unique<TImportDatiForm>(nullptr, contesto->CellaDataModule);
    }
    QStringList memo() const
    {
        QStringList l = f->MemoRiepilogo->toPlainText().split('\n');
        if (l.size() == 1 && l.first().isEmpty())
            return {};
        return l;
    }
    int riga(const QString &nome) const
    {
        for (size_t i = 0; i < f->TabTabelle.size(); ++i)
            if (f->TabTabelle[i].Nome == nome)
                return int(i);
        return -1;
    }
    int s(const QString &nome) const { return f->TabTabelle[size_t(riga(nome))].S; }
    // Only the named rows chosen.
    void scegli(const QStringList &nomi)
    {
        QTest::mouseClick(f->ButtonDeselTutto, Qt::LeftButton);
        for (const QString &n : nomi) {
            ASSERT_GE(riga(n), 0) << n.toStdString();
            f->GridTabelle->setCurrentIndex(f->SourceTabelle->index(riga(n), 0));
            QTest::keyRelease(f->GridTabelle, Qt::Key_F3);
            ASSERT_EQ(s(n), 1) << n.toStdString();
        }
    }
    // The question that names the target tables holding rows ("TABELLA: n righe").
    static QString domandaSostituzione(const QStringList &piene)
    {
        return "Le seguenti tabelle dell'archivio contengono dati che verranno sostituiti dall'importazione:\r" +
               piene.join('\r') + "\rSostituire i dati di queste tabelle?";
    }
    // "&Importa", answering Yes to the question, and Yes to the one that
    // names the targets holding rows when `piene` lists them.
    void importa(const QString &domanda, const QStringList &poi = {"Elaborazione completata"},
                 const QStringList &piene = {})
    {
        copione->Messaggio(domanda, mrYes);
        if (!piene.isEmpty())
            copione->Messaggio(domandaSostituzione(piene), mrYes);
        for (const QString &m : poi)
            copione->Messaggio(m);
        QTest::mouseClick(f->ButtonImporta, Qt::LeftButton);
        VerificaCopione();
    }
    QString generatore(const QString &nome)
    {
        return LeggiValore(inst.archivio, "SELECT GEN_ID(" + nome + ", 0) FROM RDB$DATABASE").toString();
    }
    QList<QVariantList> righe(const QString &sql) { return LeggiRighe(inst.archivio, sql); }
    // The value of a one-value query, such as a COUNT(*).
    qint64 numero(const QString &sql) { return LeggiValore(inst.archivio, sql).toLongLong(); }
};

} // namespace curavel::test
