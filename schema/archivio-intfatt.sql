-- Stored settings of the invoice-listing prints, one row per title: the
-- period and number range to list, the professional and service to filter
-- on, the document kinds to include ('1' on) and how the list is shown.
-- INTFAT2 is the shorter layout of the second listing.
CREATE TABLE INTFATT (
  TITOLO                   VARCHAR(50),
  DATASTAMPA               DATE,
  DATAINIZIALE             DATE,
  DATAFINALE               DATE,
  CODICEPROFESSIONISTA     VARCHAR(10),
  CODICEPRESTAZIONE        VARCHAR(10),
  STANDARDUNO              VARCHAR(1),
  STANDARDMOLTI            VARCHAR(1),
  INTERNAUNO               VARCHAR(1),
  MEDICINALAVORO           VARCHAR(1),
  RAGGRUPPAPROFESSIONISTI  VARCHAR(1),
  NUMEROINIZIALE           VARCHAR(12),
  NUMEROFINALE             VARCHAR(12),
  MOSTRANOMECLIENTE        VARCHAR(1),
  MOSTRATIPOINCASSO        VARCHAR(1),
  EVIDENZIAFTFLAG3         VARCHAR(1),
  RIPORTADATIMON           VARCHAR(1),
  OPERATORE                VARCHAR(1),
  ESPONIRITENUTACONTR      VARCHAR(1)
);

CREATE TABLE INTFAT2 (
  TITOLO                   VARCHAR(50),
  DATASTAMPA               DATE,
  DATAINIZIALE             DATE,
  DATAFINALE               DATE,
  CODICEPROFESSIONISTA     VARCHAR(10),
  CODICEPRESTAZIONE        VARCHAR(10),
  STANDARDUNO              VARCHAR(1),
  STANDARDMOLTI            VARCHAR(1),
  INTERNAUNO               VARCHAR(1),
  MEDICINALAVORO           VARCHAR(1),
  RAGGRUPPAPROFESSIONISTI  VARCHAR(1),
  NUMEROINIZIALE           VARCHAR(12),
  NUMEROFINALE             VARCHAR(12),
  OPERATORE                VARCHAR(1)
);
