/*
 * Holds one table of numbers, built at compile time, that tells apart the stored layouts of the
 * windows and grids. The struct gives each window or grid a named integer, and the single constant
 * below it fills those integers with their codes. Code that saves or restores a layout can name a
 * member instead of typing a number, so a misspelt name fails to compile. A window and its grid
 * have separate codes, as with 7 for FormClienti and 8 for RVMGridClienti. The constant is inline,
 * so all the sources that include it share one object.
 */
#pragma once
// The codes under which each window and grid of the project keeps its stored
// layout and position: fixed, typed once here.

namespace curavel {

// Must stay a plain aggregate: the constant below sets the members by name, which a constructor or
// a private member would make impossible. C++ also wants those names in the order of declaration,
// so a new member needs the same relative place in both lists. That order does not decide the
// codes: FormAgenda comes first and has 2, FormImportDati comes second and has 1.
struct CodiciSituazione {
    // The zero defaults mean that a member left out of the constant still compiles and reads 0, so
    // adding a window takes two edits, the member here and its code below. The codes given below
    // are all different, but the compiler does not check this, and two equal ones would make two
    // layouts share a code. Changing a code in use would part a window from what was stored under
    // the old one. Don't work out a grid's code from its window's: RVMGridPrestStd is 94 and
    // FormPrestStd 95, the reverse of most pairs.
    int FormAgenda = 0, FormImportDati = 0, FormOrarioL = 0, FormImpVar = 0, FormColori = 0,
        RVMGridColori = 0, FormClienti = 0, RVMGridClienti = 0, FormRicPersone = 0, RVMGridRicPersone = 0,
        FormRicASL = 0, RVMGridRicASL = 0, FormRicClienti = 0, RVMGridRicClienti = 0, FormRicProfApp = 0,
        RVMGridRicProfApp = 0, FormStApp1 = 0, FormSettB = 0, FormRicPrestStd = 0, RVMGridRicPrestStd = 0,
        FormRicPrestaz = 0, RVMGridRicPrestaz = 0, FormFatture = 0, RVMGridFatture = 0, FormPreFatture = 0,
        RVMGridPreFatture = 0, FormFatture2 = 0, RVMGridFatture2 = 0, FormFattureProf = 0,
        RVMGridFattureProf = 0, RVMGridPrColl = 0, FormDitta = 0, FormRicPercorsiBase = 0,
        RVMGridRicPercorsiBase = 0, FormFrasi = 0, RVMGridFrasi = 0, FormProfess = 0, RVMGridProfess = 0,
        FormImpProf = 0, FormProfApp = 0, RVMGridProfApp = 0, FormRicProfess = 0, RVMGridRicProfess = 0,
        RVMGridProfCol = 0, FormRipGrPr = 0, FormStanze = 0, RVMGridStanze = 0, FormMacchin = 0,
        RVMGridMacchin = 0, FormPersone = 0, RVMGridPersone = 0, FormRicCod = 0, RVMGridRicCod = 0,
        FormPrestCons = 0, RVMGridPrestCons = 0, FormReferti = 0, RVMGridReferti = 0, FormRichiami = 0,
        RVMGridRichiami = 0, FormImportFT = 0, FormTerapie = 0, RVMGridTerapie = 0, FormConfSms = 0,
        FormTimbMul = 0, RVMGridTimbMul = 0, GridInsRapPrestazioni = 0, GridInsRapClienti = 0,
        GridInsRapClienti2 = 0, FormPersonal = 0, RVMGridPrestStd = 0, FormPrestStd = 0,
        RVMGridRicGrPrest = 0, FormRicGrPrest = 0, FormStAppP = 0, RVMGridStAppP = 0, FormFtCiclo = 0,
        FormImpStan = 0, FormPopolaNomi = 0, FormSMSMulti = 0, FormRicPreFatt = 0, RVMGridRicPreFatt = 0,
        FormRicFatture = 0, RVMGridRicFatture = 0, FormRicFattur2 = 0, RVMGridRicFattur2 = 0,
        FormRicFtProf = 0, RVMGridRicFtProf = 0, FormManut = 0, FormRicAgeDaSto = 0, FormImpoMail = 0,
        FormRegBrimo = 0, FormIntInf = 0, FormSincroDati = 0, FormRicCFCodiciCatastali = 0,
        RVMGridRicCFCodiciCatastali = 0, FormTabTipiSpesa = 0, RVMGridTabTipiSpesa = 0, FormFatture3 = 0,
        RVMGridFatture3 = 0, FormRicFattur3 = 0, RVMGridRicFattur3 = 0, FormTerapieFissaApp = 0,
        FormRicCodIva = 0, RVMGridRicCodIva = 0;
};

// The two client look-ups are never given a code: they stay 0.
inline constexpr CodiciSituazione CodiciCuravel{
    .FormAgenda = 2, .FormImportDati = 1, .FormOrarioL = 3, .FormImpVar = 4, .FormColori = 5,
    .RVMGridColori = 6, .FormClienti = 7, .RVMGridClienti = 8, .FormRicPersone = 21, .RVMGridRicPersone = 22,
    .FormRicASL = 23, .RVMGridRicASL = 24, .FormRicProfApp = 25, .RVMGridRicProfApp = 26, .FormStApp1 = 27,
    .FormSettB = 29, .FormRicPrestStd = 31, .RVMGridRicPrestStd = 32, .FormRicPrestaz = 33,
    .RVMGridRicPrestaz = 34, .FormFatture = 35, .RVMGridFatture = 36, .FormPreFatture = 37,
    .RVMGridPreFatture = 38, .FormFatture2 = 39, .RVMGridFatture2 = 40, .FormFattureProf = 41,
    .RVMGridFattureProf = 42, .RVMGridPrColl = 43, .FormDitta = 45, .FormRicPercorsiBase = 52,
    .RVMGridRicPercorsiBase = 53, .FormFrasi = 54, .RVMGridFrasi = 55, .FormProfess = 56,
    .RVMGridProfess = 57, .FormImpProf = 58, .FormProfApp = 59, .RVMGridProfApp = 60, .FormRicProfess = 61,
    .RVMGridRicProfess = 62, .RVMGridProfCol = 63, .FormRipGrPr = 64, .FormStanze = 69, .RVMGridStanze = 70,
    .FormMacchin = 71, .RVMGridMacchin = 72, .FormPersone = 73, .RVMGridPersone = 74, .FormRicCod = 75,
    .RVMGridRicCod = 76, .FormPrestCons = 77, .RVMGridPrestCons = 78, .FormReferti = 79, .RVMGridReferti = 80,
    .FormRichiami = 81, .RVMGridRichiami = 82, .FormImportFT = 83, .FormTerapie = 84, .RVMGridTerapie = 85,
    .FormConfSms = 86, .FormTimbMul = 88, .RVMGridTimbMul = 89, .GridInsRapPrestazioni = 90,
    .GridInsRapClienti = 91, .GridInsRapClienti2 = 92, .FormPersonal = 93, .RVMGridPrestStd = 94,
    .FormPrestStd = 95, .RVMGridRicGrPrest = 98, .FormRicGrPrest = 99, .FormStAppP = 100,
    .RVMGridStAppP = 101, .FormFtCiclo = 102, .FormImpStan = 103, .FormPopolaNomi = 104, .FormSMSMulti = 105,
    .FormRicPreFatt = 106, .RVMGridRicPreFatt = 107, .FormRicFatture = 108, .RVMGridRicFatture = 109,
    .FormRicFattur2 = 110, .RVMGridRicFattur2 = 111, .FormRicFtProf = 112, .RVMGridRicFtProf = 113,
    .FormManut = 114, .FormRicAgeDaSto = 115, .FormImpoMail = 116, .FormRegBrimo = 117, .FormIntInf = 122,
    .FormSincroDati = 124, .FormRicCFCodiciCatastali = 125, .RVMGridRicCFCodiciCatastali = 126,
    .FormTabTipiSpesa = 127, .RVMGridTabTipiSpesa = 128, .FormFatture3 = 133, .RVMGridFatture3 = 134,
    .FormRicFattur3 = 135, .RVMGridRicFattur3 = 136, .FormTerapieFissaApp = 137, .FormRicCodIva = 145,
    .RVMGridRicCodIva = 146};

} // namespace curavel
