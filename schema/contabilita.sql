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

-- ---- documents handed over for electronic invoicing: the header, found
-- again by line, date and number, and its rows; the accounting program makes
-- the electronic invoice and records the outcome in STATUSGENINVFTELETTRONICA
CREATE TABLE FATTURE (
  ID                         INTEGER NOT NULL,
  LINEA                      VARCHAR(10),
  DATADOCUMENTO              DATE,
  NDOCUMENTO                 VARCHAR(20),
  TIPODOCUMENTO              VARCHAR(10),
  CODICECLIENTE              VARCHAR(10),
  TOTALEMERCE                NUMERIC(15,2),
  NETTOMERCE                 NUMERIC(15,2),
  IMPONIBILE1                NUMERIC(15,2),
  IMPONIBILE2                NUMERIC(15,2),
  IMPONIBILE3                NUMERIC(15,2),
  CODIVA1                    VARCHAR(10),
  CODIVA2                    VARCHAR(10),
  CODIVA3                    VARCHAR(10),
  PERCIVA1                   NUMERIC(15,2),
  PERCIVA2                   NUMERIC(15,2),
  PERCIVA3                   NUMERIC(15,2),
  IMPOSTA1                   NUMERIC(15,2),
  IMPOSTA2                   NUMERIC(15,2),
  IMPOSTA3                   NUMERIC(15,2),
  ESENZIONE1                 VARCHAR(100),
  ESENZIONE2                 VARCHAR(100),
  ESENZIONE3                 VARCHAR(100),
  TOTALEIMPONIBILE           NUMERIC(15,2),
  TOTALEIVA                  NUMERIC(15,2),
  ARTICOLO15A                NUMERIC(15,2),
  TOTALEDOCUMENTO            NUMERIC(15,2),
  TOTNETTODAPAGARE           NUMERIC(15,2),
  FATTURAGENERATADAPROCEST   SMALLINT,
  REGISTRATO                 SMALLINT,
  SCARICATO                  SMALLINT,
  LIVELLOINVIOESTERNO        INTEGER,
  STATUSGENINVFTELETTRONICA  VARCHAR(30),
  CONSTRAINT PK_FATTURE PRIMARY KEY (ID)
);
CREATE INDEX FATTURE_DOCUMENTO ON FATTURE (LINEA, DATADOCUMENTO, NDOCUMENTO);
CREATE GENERATOR IDFATTURECOUNTER;

CREATE TABLE RIGHE (
  CODICEFATTURA              INTEGER NOT NULL,
  NRIGA                      SMALLINT NOT NULL,
  CODICEARTICOLO             VARCHAR(10),
  DESCRIZIONE                VARCHAR(50),
  QUANTITA                   NUMERIC(15,2),
  PREZZOUNITARIO             NUMERIC(15,4),
  IMPORTO                    NUMERIC(15,2),
  CODIVA                     VARCHAR(10),
  CONSTRAINT PK_RIGHE PRIMARY KEY (CODICEFATTURA, NRIGA)
);

-- ---- VAT codes of the accounting program
CREATE TABLE CODIVA (
  CODICE                     VARCHAR(10) NOT NULL,
  DESCRIZIONERIDOTTA         VARCHAR(100),
  CONSTRAINT PK_CODIVA PRIMARY KEY (CODICE)
);
