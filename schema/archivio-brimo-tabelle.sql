-- The clinical-chart program's tables inside the main archive, as far as
-- this system reads and writes them: its service catalogue, the services
-- done or to be done per patient, and its instalments.

-- the catalogue; rows without ID are the program's own drafts and never listed
CREATE TABLE B_PRESTAZ (
  ID                       INTEGER,
  CODICE                   VARCHAR(10),
  NOMEPRESTAZIONE          VARCHAR(50),
  GRUPPOPRESTAZIONE        VARCHAR(10),
  DATAULTIMOAGGIORNAMENTO  DATE,
  PREZZOBASE               NUMERIC(15,2),
  PREZZO1                  NUMERIC(15,2),
  PREZZO2                  NUMERIC(15,2),
  PREZZO3                  NUMERIC(15,2),
  SIMBOLO                  VARCHAR(100)
);
-- the chart reads a service by code, the search lists a group's services
CREATE INDEX B_PRESTAZ_CODICE ON B_PRESTAZ (CODICE);
CREATE INDEX B_PRESTAZ_GRUPPO ON B_PRESTAZ (GRUPPOPRESTAZIONE);
CREATE INDEX B_PRESTAZ_ID ON B_PRESTAZ (ID);

CREATE TABLE B_ESEGUITO (
  ID                  INTEGER NOT NULL,
  CODICEPAZIENTE      VARCHAR(10),
  CODICEPRESTAZIONE   VARCHAR(10),
  DENTE               VARCHAR(5),
  PREZZOPRESTAZIONE   NUMERIC(15,4),
  QUANTITA            INTEGER,
  NOMEPRESTAZIONE     VARCHAR(50),
  LIVELLOTARIFFA      VARCHAR(2),
  CODICEPREVENTIVO    INTEGER,
  CICLODICURA         INTEGER,
  DATAPRESTAZIONE     DATE,
  CONSTRAINT PK_B_ESEGUITO PRIMARY KEY (ID)
);
CREATE INDEX B_ESEGUITO_PAZIENTE ON B_ESEGUITO (CODICEPAZIENTE);
CREATE GENERATOR ID_B_ESEGUITO_COUNTER;

CREATE TABLE B_RATE (
  ID  INTEGER NOT NULL,
  CONSTRAINT PK_B_RATE PRIMARY KEY (ID)
);
