/*
 * A constant list that ties each old table to the place it is read from and to the function that
 * describes its import. The path tells the source: "FIREBIRD" means a table of the older archive,
 * otherwise it is a folder of Paradox files, written with or without a closing backslash, so code
 * that joins it to a file name must accept both. A null function means that nothing is imported
 * for that row. The CLIENTI row is only a place in the order: both its pointers are null, and its
 * real content comes from ElencoClienti.
 */
#include "migration/ElencoTabelle.h"

namespace curavel {

// Alphabetical, INTFATT before INTFAT2: line tables after their headers where the
// names put them there, so that a header's clean-up finds its lines imported.
const VoceElenco ElencoTabelle[] = {
    {"AGENDA", "FIREBIRD", nullptr},
    {"AGERIG.DB", "AGETEST\\AGERIG", &MembroAGERIG},
    {"AGETEST.DB", "AGETEST", &MembroAGETEST},
    {"AMMORT.DB", "COGEN\\AMMORT\\", nullptr},
    {"ASL.DB", "INITAB\\ASL\\", &MembroASL},
    {"ASSORB.DB", "INITAB\\ASSORB", nullptr},
    {"AZIONE.DB", "INITAB\\AZIONE\\", &MembroAZIONE},
    {"C1PAPP.DB", "INITAB\\C1PAPP\\", &MembroC1PAPP},
    {"CGAMMIN.DB", "COGEN\\CGAMMIN\\", nullptr},
    {"CGPROD.DB", "COGEN\\CGPROD\\", nullptr},
    {"CGVARIE.DB", "COGEN\\CGVARIE\\", nullptr},
    {"CGVEND.DB", "COGEN\\CGVEND\\", nullptr},
    {"CLCLI1.DB", "INITAB\\CLCLI1\\", &MembroCLCLI1},
    {"CLCLI2.DB", "INITAB\\CLCLI2\\", &MembroCLCLI2},
    {"CLIENTI", nullptr, nullptr}, // ElencoClienti
    {"CLRAD1.DB", "INITAB\\CLRAD1\\", &MembroCLRAD1},
    {"CLRAD2.DB", "INITAB\\CLRAD2\\", &MembroCLRAD2},
    {"COGEN.DB", "COGEN\\", nullptr},
    {"COLORI.DB", "INITAB\\COLORI\\", &MembroCOLORI},
    {"CONFSMS", "FIREBIRD", nullptr},
    {"CONTIPR.DB", "INITAB\\CONTIPR\\", &MembroCONTIPR},
    {"DISTIMP.DB", "PRESTSTD\\DISTIMP\\", nullptr},
    {"DISTMAT.DB", "PRESTSTD\\DISTMAT\\", nullptr},
    {"DISTPER.DB", "PRESTSTD\\DISTPER\\", nullptr},
    {"DITCUST.DB", "INITAB\\DITTE\\DITCUST\\", nullptr},
    {"DITTA.DB", "DITTA\\", nullptr},
    {"DITTE.DB", "INITAB\\DITTE\\", nullptr},
    {"FATTUR2.DB", "FATTUR2\\", &MembroFATTUR2},
    {"FATTURE.DB", "FATTURE\\", &MembroFATTURE},
    {"FORNITO.DB", "INITAB\\FORNITO\\", nullptr},
    {"FRASI.DB", "FRASI\\", nullptr},
    {"FTPPARAM", "FIREBIRD", nullptr},
    {"FTPROF.DB", "FTPROF\\", &MembroFTPROF},
    {"GRPREST.DB", "INITAB\\GRPREST\\", &MembroGRPREST},
    {"IMPIANT.DB", "INITAB\\IMPIANT\\", nullptr},
    {"IMPPROF.DB", "INITAB\\IMPPROF\\", nullptr},
    {"IMPVAR.DB", "INITAB\\IMPVAR\\", nullptr},
    {"INICONT.DB", "INITAB\\INICONT\\", nullptr},
    {"INICONT2.DB", "INITAB\\INICONT2\\", nullptr},
    {"INICONT3.DB", "INITAB\\INICONT3\\", nullptr},
    {"INICONTP.DB", "INITAB\\INICONTP\\", nullptr},
    {"INIESPS.DB", "INITAB\\INIESPS\\", nullptr},
    {"INIPDF.DB", "INITAB\\INIPDF\\", nullptr},
    {"INTFATT.DB", "STAMPE\\INTFATT\\", nullptr},
    {"INTFAT2.DB", "STAMPE\\INTFAT2\\", nullptr},
    {"LINDITTE.DB", "INITAB\\LINEE\\LINDITTE\\", nullptr},
    {"LOG.DB", "UTENTI\\LOG\\", nullptr},
    {"MACCHIN.DB", "INITAB\\MACCHIN\\", &MembroMACCHIN},
    {"MACPRES.DB", "INITAB\\MACCHIN\\MACPRES\\", &MembroMACPRES},
    {"MATERIA.DB", "INITAB\\MATERIA\\", nullptr},
    {"MOTIVI.DB", "INITAB\\MOTIVI\\", &MembroMOTIVI},
    {"NATGIU.DB", "INITAB\\NATGIU\\", nullptr},
    {"NOMIRAD.DB", "INITAB\\NOMIRAD\\", &MembroNOMIRAD},
    {"ONERFIN.DB", "COGEN\\ONERFIN\\", nullptr},
    {"OPERAT.DB", "INITAB\\OPERAT\\", nullptr},
    {"ORARIOL.DB", "INITAB\\ORARIOL\\", nullptr},
    {"PERSINF.DB", "INITAB\\DITTE\\PERSINF\\", nullptr},
    {"PERSMENU.DB", "INITAB\\PERSMENU\\", nullptr},
    {"PERSONA.DB", "INITAB\\PERSONA\\", nullptr},
    {"PERSONE.DB", "PERSONE\\", &MembroPERSONE},
    {"PETICRX.DB", "INITAB\\PETICRX\\", &MembroPETICRX},
    {"PRCOLL.DB", "PROFESS\\PRCOLL\\", nullptr},
    {"PREFATT.DB", "PREFATT\\", &MembroPREFATT},
    {"PRERIGH.DB", "PREFATT\\PRERIGH\\", &MembroPRERIGH},
    {"PRESTAZ.DB", "PROFESS\\PRESTAZ\\", &MembroPRESTAZ},
    {"PRESTSTD.DB", "PRESTSTD\\", &MembroPRESTSTD},
    {"PROFAPP.DB", "INITAB\\PROFAPP\\", &MembroPROFAPP},
    {"PROFCOL.DB", "INITAB\\PROFAPP\\PROFCOL\\", nullptr},
    {"PROFESS.DB", "PROFESS\\", &MembroPROFESS},
    {"PROFRIP.DB", "FATTURE\\PROFRIP\\", nullptr},
    {"QUALIF.DB", "INITAB\\QUALIF\\", nullptr},
    {"RATE.DB", "PREFATT\\RATE\\", nullptr},
    {"REFERTI.DB", "REFERTI\\", &MembroREFERTI},
    {"RFTPROF.DB", "FTPROF\\RFTPROF\\", &MembroRFTPROF},
    {"RICHIAMI", "FIREBIRD", nullptr}, // the archive's RICHIAMI lacks columns of the older one
    {"RIGHE.DB", "FATTURE\\RIGHE\\", &MembroRIGHE},
    {"RIGHE2.DB", "FATTUR2\\RIGHE2\\", &MembroRIGHE2},
    {"RIGHTER.DB", "TERAPIE\\RIGHTER\\", &MembroRIGHTER},
    {"SETTB.DB", "INITAB\\SETTB\\", &MembroSETTB},
    {"STANZE.DB", "INITAB\\STANZE\\", &MembroSTANZE},
    {"STATUS.DB", "INITAB\\STATUS\\", &MembroSTATUS},
    {"STOAGE.DB", "AGETEST\\STOAGE\\", &MembroSTOAGE},
    {"STORAD.DB", "STORAD\\", &MembroSTORAD},
    {"TERAPIE.DB", "TERAPIE\\", &MembroTERAPIE},
    {"TIMBMUL.DB", "TIMBMUL\\", nullptr},
    {"TIPIRATE.DB", "INITAB\\TIPIRATE\\", &MembroTIPIRATE},
    {"TIPOMAT.DB", "INITAB\\TIPOMAT\\", nullptr},
    {"UTENTI.DB", "UTENTI\\", nullptr},
    {"VMSETT.DB", "INITAB\\VMSETT", nullptr},
};

// Computed here because only this file sees the array's size: the header declares it without one,
// so sizeof would not compile elsewhere. Loops over the list must stop at this count, as no
// closing null row marks the end. A row added above is counted by itself, and where it is put
// decides when it runs.
const int NumeroVociElenco = int(sizeof(ElencoTabelle) / sizeof(ElencoTabelle[0]));

// Gives the row to use in place of the list's CLIENTI one, whose path and function are null and
// must not be followed. Whoever walks the list has to make this exchange when it meets that name,
// with the same clientiPX through the whole run, or the clients would be shown from one source and
// imported from another.
const VoceElenco &ElencoClienti(bool clientiPX)
{
    // Both rows are static, so the reference returned stays valid for the whole program and the
    // caller frees nothing. They differ in more than the path: each has its own import function,
    // because the clients come from a Paradox file in one case and from a table of the older
    // archive in the other.
    static const VoceElenco px{"CLIENTI.DB", "CLIENTI\\", &MembroCLIENTIPX};
    static const VoceElenco fdb{"CLIENTI", "FIREBIRD", &MembroCLIENTIFDB};
    return clientiPX ? px : fdb;
}

} // namespace curavel
