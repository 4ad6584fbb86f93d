-- Main archive of a company: settings and layout tables.
-- Later areas add their tables below their own heading.

-- ---- settings store
CREATE TABLE TABX (
  CODICE         INTEGER NOT NULL,
  CODPROGETTO    INTEGER,
  CODSITUAZIONE  INTEGER,
  TIPO           VARCHAR(10),
  NOME           VARCHAR(64),
  NUMERO         DOUBLE PRECISION,
  TESTO          VARCHAR(255),
  DATA           DATE,
  MEMO           BLOB SUB_TYPE 1,
  LIVELLO1       SMALLINT,
  LIVELLO2       SMALLINT,
  UTENTE         INTEGER,
  CONSTRAINT PK_TABX PRIMARY KEY (CODICE)
);
CREATE INDEX TABX_NOME ON TABX (NOME, UTENTE);
CREATE GENERATOR CODICETABXCOUNTER;

-- ---- window positions and the grid search dialog's choices
CREATE TABLE STOPOS1 (
  CODICEPROGETTO    INTEGER NOT NULL,
  CODICESITUAZIONE  INTEGER NOT NULL,
  CODICEUTENTE      INTEGER NOT NULL,
  POSX              INTEGER,
  POSY              INTEGER,
  DIMX              INTEGER,
  DIMY              INTEGER,
  INFO1             INTEGER,
  INFO3             INTEGER,
  INFO4             INTEGER,
  CONSTRAINT PK_STOPOS1 PRIMARY KEY (CODICEPROGETTO, CODICESITUAZIONE, CODICEUTENTE)
);
