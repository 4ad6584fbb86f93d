// Damaged tables of the accounting program: each header field out of range,
// truncated blocks and memos, counts that disagree, encryption. Each is
// refused with a message naming the table, and nothing is written.
#include "TabellaClienti.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <iostream>
#include <random>

#include "platform/Paradox.h"

using namespace curavel;
using namespace curavel::test;

namespace {

class DanniTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        TabellaParadox::SetAttesaBlocco(200);
        cartella = dir.path() + "/CLIENTI";
        QDir().mkpath(cartella);
        clienti = cartella + "/CLIENTI.DB";
        memo = cartella + "/CLIENTI.MB";
        CreaClienti(clienti);
        QFile f(clienti);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray b = f.readAll();
        dimTesta = Leggi16(b, 2);
        dimRec = Leggi16(b, 0);
        ASSERT_EQ(dimRec, 7 + 30 + 15 + 4 + 8 + 2);
        ASSERT_EQ(uchar(b[4]), 0); // keyed
    }
    // the first record (C000001) of the first block
    int record(int n = 0) const { return dimTesta + 6 + n * dimRec; }
    QTemporaryDir dir;
    QString cartella, clienti, memo;
    int dimTesta = 0, dimRec = 0;
};

struct Danno {
    const char *nome;
    bool nelMemo; // the damage is in CLIENTI.MB
    std::function<void(QByteArray &, int dimTesta, int record)> modifica;
    const char *messaggio; // a part of the message
};

// Fields of the header: 0x00 record size, 0x02 header size, 0x04 file type,
// 0x05 block size in KB, 0x06 records, 0x0C blocks, 0x0E first block, 0x21
// fields, 0x23 key fields, 0x25 encryption, 0x39 version, 0x5C second
// encryption, 0x78 types and sizes of the fields. A memo reference: the last
// ten bytes of its field (block and entry, length, modification).
const Danno danni[] = {
    {"meno record nell'intestazione", false, [](QByteArray &b, int, int) { Scrivi32(b, 0x06, 20); },
     "l'intestazione conta 20 record, i blocchi ne contengono 30"},
    {"record 0xFFFFFFFF", false, [](QByteArray &b, int, int) { Scrivi32(b, 0x06, 0xFFFFFFFFu); },
     "l'intestazione conta 4294967295 record"},
    {"nessun record", false, [](QByteArray &b, int, int) { Scrivi32(b, 0x06, 0); }, "l'intestazione conta 0 record"},
    {"più record dei blocchi", false, [](QByteArray &b, int, int) { Scrivi32(b, 0x06, 31); },
     "l'intestazione conta 31 record"},
    {"intestazione di 0x10 byte", false, [](QByteArray &b, int, int) { Scrivi16(b, 0x02, 0x10); },
     "intestazione troppo corta"},
    {"intestazione oltre il file", false, [](QByteArray &b, int, int) { Scrivi16(b, 0x02, 0xF800); },
     "intestazione più lunga del file"},
    {"cifratura", false, [](QByteArray &b, int, int) { Scrivi32(b, 0x25, 0x12345678); }, "protetta da password"},
    {"seconda cifratura", false, [](QByteArray &b, int, int) { Scrivi32(b, 0x5C, 0x0BADF00D); },
     "protetta da password"},
    {"nessun campo", false, [](QByteArray &b, int, int) { Scrivi16(b, 0x21, 0); }, "numero dei campi non valido"},
    {"0xFFFF campi", false, [](QByteArray &b, int, int) { Scrivi16(b, 0x21, 0xFFFF); }, "numero dei campi non valido"},
    {"300 campi", false, [](QByteArray &b, int, int) { Scrivi16(b, 0x21, 300); }, "numero dei campi non valido"},
    {"chiave più lunga dei campi", false, [](QByteArray &b, int, int) { Scrivi16(b, 0x23, 9); },
     "numero dei campi della chiave non valido"},
    {"campo oltre il record", false, [](QByteArray &b, int, int) { b[0x78 + 3] = char(255); },
     "i campi non corrispondono alla lunghezza del record"},
    {"record più corto dei campi", false, [](QByteArray &b, int, int) { Scrivi16(b, 0x00, 20); },
     "i campi non corrispondono alla lunghezza del record"},
    {"memo di 5 byte", false,
     [](QByteArray &b, int, int) {
         b[0x78 + 3] = char(40); // the name takes the memo's ten bytes: the record keeps its size
         b[0x78 + 5] = char(5);
     },
     "campo memo 3 di 5 byte"},
    {"data di 2 byte", false, [](QByteArray &b, int, int) { b[0x78 + 7] = char(2); }, "lunghezza del campo 4"},
    {"tipo sconosciuto", false, [](QByteArray &b, int, int) { b[0x78 + 6] = char(0x30); },
     "tipo del campo 4 sconosciuto"},
    {"non è una tabella", false, [](QByteArray &b, int, int) { b[0x04] = 5; }, "non è una tabella Paradox"},
    {"versione sconosciuta", false, [](QByteArray &b, int, int) { b[0x39] = char(0x40); },
     "versione del file sconosciuta o non supportata (64)"},
    // the header of a later version under the version byte of Paradox 3: no password
    {"versione 3", false, [](QByteArray &b, int, int) { b[0x39] = char(0x03); },
     "versione del file sconosciuta o non supportata (3)"},
    {"versione 4", false, [](QByteArray &b, int, int) { b[0x39] = char(0x04); },
     "versione del file sconosciuta o non supportata (4)"},
    {"blocchi di 5 KB", false, [](QByteArray &b, int, int) { b[0x05] = 5; }, "dimensione dei blocchi"},
    {"blocchi troncati", false, [](QByteArray &b, int, int) { b.chop(100); }, "file troncato"},
    {"blocchi in più", false, [](QByteArray &b, int, int) { Scrivi16(b, 0x0C, 200); }, "file troncato"},
    {"catena ad anello", false, [](QByteArray &b, int t, int) { Scrivi16(b, t, 1); }, "catena dei blocchi"},
    {"primo blocco inesistente", false, [](QByteArray &b, int, int) { Scrivi16(b, 0x0E, 77); }, "catena dei blocchi"},
    {"blocco con mezzo record", false, [](QByteArray &b, int t, int) { Scrivi16(b, t + 4, Leggi16(b, t + 4) + 3); },
     "blocco 1 non valido"},
    {"nomi dei campi oltre l'intestazione", false,
     [](QByteArray &b, int t, int) {
         for (int i = 0x78 + 6 * 6 + 4 + 79; i < t; ++i)
             b[i] = 'x';
     },
     "nomi dei campi incompleti"},
    {"memo lungo 0xFFFFFFFF", false, [](QByteArray &b, int, int r) { Scrivi32(b, r + 7 + 30 + 9, 0xFFFFFFFFu); },
     "memo"},
    {"memo più lungo del suo spazio", false,
     [](QByteArray &b, int, int r) {
         const int p = r + 7 + 30 + 9;
         Scrivi32(b, p, quint32(uchar(b[p])) + 40);
     },
     "memo"},
    {"memo in un blocco inesistente", false, [](QByteArray &b, int, int r) { Scrivi32(b, r + 7 + 30 + 5, 0x7FFF01); },
     "memo"},
    {"file dei memo troncato", true, [](QByteArray &b, int, int) { b.truncate(b.size() / 2); }, "memo"},
    {"file dei memo vuoto", true, [](QByteArray &b, int, int) { b.clear(); }, "memo"},
};

// Each damage refused when the table is opened, and by a table opened before
// the damage when it writes: nothing written, nothing left behind.
TEST_F(DanniTest, EveryDamagedTableIsRefusedByNameAndNothingIsWritten)
{
    for (const Danno &d : danni) {
        SCOPED_TRACE(d.nome);
        QDir(cartella).removeRecursively();
        QDir().mkpath(cartella);
        CreaClienti(clienti);
        TabellaParadox prima;
        prima.Apri(clienti);
        ModificaFile(d.nelMemo ? memo : clienti, [&](QByteArray &b) { d.modifica(b, dimTesta, record()); });
        const auto file = FileCartella(cartella);

        TabellaParadox t;
        try {
            t.Apri(clienti);
            ADD_FAILURE() << "aperta";
        } catch (const ParadoxError &e) {
            EXPECT_TRUE(e.Messaggio().contains("CLIENTI.DB")) << e.Messaggio().toStdString();
            EXPECT_TRUE(e.Messaggio().contains(QString::fromUtf8(d.messaggio))) << e.Messaggio().toStdString();
        } catch (const std::exception &e) {
            ADD_FAILURE() << "non un errore della tabella: " << e.what();
        }
        EXPECT_FALSE(t.Aperta());
        EXPECT_EQ(FileCartella(cartella), file);

        if (d.nelMemo)
            continue; // the rows read before are whole: writing them mends the memo file
        prima.Append();
        prima.SetValore("Codice", "C000099");
        prima.SetValore("Note", NotaCliente(99));
        EXPECT_THROW(prima.Post(), ParadoxError);
        prima.Cancel();
        ASSERT_TRUE(prima.FindKey({"C000002"}));
        EXPECT_THROW(prima.Delete(), ParadoxError);
        EXPECT_EQ(FileCartella(cartella), file);
    }
}

// Mutated bytes of a sound table, a fixed series: each file is refused or
// read within a second, never a crash or a hang; opening changes nothing,
// and the rows read are the rows a write keeps.
TEST_F(DanniTest, MutatedTablesAreRefusedOrReadAsTheyAreNeverChanged)
{
    CreaClienti(clienti, 40);
    QFile fd(clienti), fm(memo);
    ASSERT_TRUE(fd.open(QIODevice::ReadOnly));
    ASSERT_TRUE(fm.open(QIODevice::ReadOnly));
    const QByteArray db = fd.readAll(), mb = fm.readAll();
    fd.close();
    fm.close();
    std::mt19937 caso(20261214);
    int aperte = 0, rifiutate = 0;
    qint64 lentissima = 0;
    for (int prova = 0; prova < 400; ++prova) {
        SCOPED_TRACE(prova);
        QByteArray d = db, m = mb;
        const bool nelMemo = caso() % 5 == 0;
        QByteArray &b = nelMemo ? m : d;
        const int quanti = 1 + int(caso() % 6);
        for (int i = 0; i < quanti; ++i) {
            // mostly the header and the heads of blocks and memos, where a lie costs most
            const int zona = int(caso() % 4);
            const int limite = zona == 0 ? int(b.size()) : std::min<int>(int(b.size()), nelMemo ? 0x400 : dimTesta + 8);
            const int pos = int(caso() % uint(limite));
            b[pos] = caso() % 3 == 0 ? char(0xFF) : char(caso() & 0xFF);
        }
        if (caso() % 20 == 0)
            b.truncate(int(caso() % uint(b.size())));
        for (const auto &[nome, byte] : {std::pair{clienti, d}, std::pair{memo, m}}) {
            QFile f(nome);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(byte);
        }
        QFile::remove(cartella + "/CLIENTI.PX");
        const auto file = FileCartella(cartella);
        TabellaParadox t;
        QElapsedTimer tempo;
        tempo.start();
        QStringList righe;
        try {
            t.Apri(clienti);
            ++aperte;
            for (t.First(); !t.Eof(); t.Next()) {
                QStringList r;
                for (int c = 0; c < int(t.Campi().size()); ++c)
                    r << t.Valore(c).toString();
                righe << r.join('|');
            }
        } catch (const ParadoxError &e) {
            ++rifiutate;
            EXPECT_TRUE(e.Messaggio().contains("CLIENTI.DB")) << e.Messaggio().toStdString();
        } catch (const std::exception &e) {
            ADD_FAILURE() << "non un errore della tabella: " << e.what();
        }
        lentissima = std::max(lentissima, tempo.elapsed());
        EXPECT_LT(tempo.elapsed(), 1000);
        EXPECT_EQ(FileCartella(cartella), file);
        if (!t.Aperta())
            continue;
        // written back whole: the same rows and the new one
        bool scritta = true;
        const bool alfa = t.Campi()[0].tipo == TipoCampoParadox::Alfa;
        const QString nuova = (alfa ? QString("~") : QString()) + QString(int(t.Campi().size()) - 1, '|');
        try {
            t.Append();
            t.SetValore(t.Campi()[0].nome, alfa ? QVariant("~") : QVariant());
            t.Post();
        } catch (const ParadoxError &) {
            scritta = false; // a key left blank, a table pxlib cannot make
            t.Cancel();
        }
        if (!scritta)
            continue;
        TabellaParadox dopo;
        dopo.Apri(clienti);
        QStringList rilette;
        for (dopo.First(); !dopo.Eof(); dopo.Next()) {
            QStringList r;
            for (int c = 0; c < int(dopo.Campi().size()); ++c)
                r << dopo.Valore(c).toString();
            rilette << r.join('|');
        }
        EXPECT_TRUE(rilette.removeOne(nuova));
        EXPECT_EQ(rilette, righe);
    }
    std::cout << "aperte " << aperte << ", rifiutate " << rifiutate << ", la più lenta " << lentissima << " ms"
              << std::endl;
    EXPECT_GT(rifiutate, 0);
    EXPECT_GT(aperte, 0);
}

QStringList avvisi;
void raccogliAvvisi(QtMsgType tipo, const QMessageLogContext &, const QString &testo)
{
    if (tipo == QtWarningMsg)
        avvisi << testo;
}

// A header naming a code page the layer does not know is read as 1252, and
// the log says so; a known one says nothing.
TEST_F(DanniTest, CodePageSconosciutaNelLog)
{
    for (const int codepage : {866, 1252, 850}) {
        SCOPED_TRACE(codepage);
        const QString file = cartella + QString("/CP%1.DB").arg(codepage);
        TabellaParadox::Crea(file, {{"Nome", TipoCampoParadox::Alfa, 10}}, 0, {{"abc"}}, codepage);
        avvisi.clear();
        const QtMessageHandler prima = qInstallMessageHandler(raccogliAvvisi);
        TabellaParadox t;
        t.Apri(file);
        qInstallMessageHandler(prima);
        ASSERT_EQ(t.RecordCount(), 1);
        t.First();
        EXPECT_EQ(t.Testo("Nome"), "abc");
        EXPECT_EQ(t.CodepageConosciuta(), codepage != 866);
        if (codepage == 866)
            EXPECT_EQ(avvisi, QStringList{QString("La tabella CP866.DB indica la code page 866 che non è conosciuta: i "
                                                  "suoi testi sono letti come code page 1252")});
        else
            EXPECT_TRUE(avvisi.isEmpty()) << avvisi.join('\n').toStdString();
    }
}

} // namespace
