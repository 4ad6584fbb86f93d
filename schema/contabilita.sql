-- The accounting program's Firebird archive ("Archivio Quarlo FB"): the
-- client records that the clients registry copies and edits. Empty values are
-- stored as NULL; texts copied from the main archive keep its acute accent.

-- ---- clients: one record per client of the main archive, by its code
CREATE TABLE CLIENTI (
  CODICE                     VARCHAR(10) NOT NULL,
  RAGSOC                     VARCHAR(64),
  PI                         VARCHAR(11),
  CF                         VARCHAR(16),
  INDIRIZZO                  VARCHAR(64),
  CAP                        VARCHAR(10),
  CITTA                      VARCHAR(64),
  PROVINCIA                  VARCHAR(2),
  TELEFONO1                  VARCHAR(20),
  TELEFONO2                  VARCHAR(20),
  FAX                        VARCHAR(20),
  NOTE                       BLOB SUB_TYPE 1,
  PFCOGNOME                  VARCHAR(64),
  PFNOME                     VARCHAR(64),
  CODICEPAGAMENTO            VARCHAR(10),
  CODICEBANCA                VARCHAR(10),
  DESCRIZIONEBANCA           VARCHAR(100),
  CODICEBANCAABI             VARCHAR(5),
  CODICESPORTELLOCAB         VARCHAR(5),
  NCONTOCORRENTE             VARCHAR(20),
  SPESEINCASSO               VARCHAR(10),
  INFO2                      VARCHAR(10),
  NATURAGIURIDICA            VARCHAR(10),
  CONTO                      VARCHAR(11),
  DESCRIZIONESINTETICA       VARCHAR(64),
  CODICEPAESE                VARCHAR(2),
  PEC_PERFATTURAELETTRONICA  VARCHAR(100),
  SDI_PERFATTURAELETTRONICA  VARCHAR(7),
  CONSTRAINT PK_CLIENTI PRIMARY KEY (CODICE)
);

CREATE INDEX CLIENTI_CONTO ON CLIENTI (CONTO);

-- ---- suppliers: the professionals' accounting profile adds one per
-- invoicing professional, by his code padded to the program's code width
CREATE TABLE FORNITO (
  CODICE                     VARCHAR(10) NOT NULL,
  CONTO                      VARCHAR(11),
  RAGSOC                     VARCHAR(64),
  DESCRIZIONESINTETICA       VARCHAR(20),
  INDIRIZZO                  VARCHAR(64),
  CAP                        VARCHAR(10),
  CITTA                      VARCHAR(64),
  PROVINCIA                  VARCHAR(4),
  TELEFONO1                  VARCHAR(40),
  TELEFONO2                  VARCHAR(20),
  PI                         VARCHAR(11),
  CF                         VARCHAR(16),
  FAX                        VARCHAR(20),
  NOTE                       BLOB SUB_TYPE 1,
  CONSTRAINT PK_FORNITO PRIMARY KEY (CODICE)
);

-- ---- the accounting program's settings, of which this system reads the
-- electronic invoices' folder and the issuing company's fiscal code
CREATE TABLE TABX (
  CODICE         INTEGER NOT NULL,
  NOME           VARCHAR(64),
  TESTO          VARCHAR(255),
  MEMO           BLOB SUB_TYPE 1,
  UTENTE         INTEGER,
  CONSTRAINT PK_TABX PRIMARY KEY (CODICE)
);
CREATE INDEX TABX_NOME ON TABX (NOME, UTENTE);

-- the electronic invoices' progressive numbers, one per document
CREATE GENERATOR PROGRESSIVOFTELETTRONICACOUNTER;
