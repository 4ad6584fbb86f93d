-- The radiology system's database, as the tests and the demo make it: the
-- worklist that the x-ray labels window sends study requests to. Rows are
-- written by position; the system reads only CODICE and the four columns of
-- its presence check.
CREATE TABLE WORKLIST (
  CODICE              INTEGER NOT NULL,
  STAZIONE            VARCHAR(64),
  DATA_STUDIO         VARCHAR(8),
  ORA_STUDIO          VARCHAR(6),
  MODALITA            VARCHAR(16),
  DESCRIZIONE_STUDIO  VARCHAR(64),
  NOME_PAZIENTE       VARCHAR(64),
  ID_PAZIENTE         VARCHAR(10),
  DATA_NASCITA        VARCHAR(8),
  SESSO               VARCHAR(1),
  ID_STUDIO           VARCHAR(32),
  CONSTRAINT PK_WORKLIST PRIMARY KEY (CODICE)
);
CREATE INDEX WORKLIST_STUDIO ON WORKLIST (DATA_STUDIO, ORA_STUDIO, ID_PAZIENTE);
CREATE GENERATOR GENERATOREWORKLIST;
