-- The professional's name and qualifications, shown by the agenda profiles
-- beside their linked professional; the professionals registry completes the table.
ALTER TABLE PROFESS
  ADD TITOLO      VARCHAR(5),
  ADD RAGSOC      VARCHAR(64),
  ADD SPECIALITA  VARCHAR(70),
  ADD ISCROM      VARCHAR(10);

-- The rest of the professionals registry: addresses and telephones, birth,
-- notes with their tags, withholding and pension percentages, and one stamp
-- flag per field ('1': printed in the professional's stamp on documents).
ALTER TABLE PROFESS
  ADD PI                  VARCHAR(11),
  ADD CF                  VARCHAR(16),
  ADD INDIRIZZO           VARCHAR(32),
  ADD CAP                 VARCHAR(6),
  ADD CITTA               VARCHAR(32),
  ADD PROVINCIA           VARCHAR(4),
  ADD TELEFONO            VARCHAR(40),
  ADD TELAB               VARCHAR(15),
  ADD TELUFF              VARCHAR(15),
  ADD TELCEL              VARCHAR(15),
  ADD TELFAX              VARCHAR(15),
  ADD LUOGONASCITA        VARCHAR(32),
  ADD DATANASCITA         DATE,
  ADD NOTE                BLOB SUB_TYPE 1,
  ADD PERCRITENUTA        NUMERIC(15,2),
  ADD PERCCONTRIBUTOPREV  NUMERIC(15,2),
  ADD TTITOLO             CHAR(1),
  ADD TRAGSOC             CHAR(1),
  ADD TSPECIALITA         CHAR(1),
  ADD TISCROM             CHAR(1),
  ADD TPI                 CHAR(1),
  ADD TCF                 CHAR(1),
  ADD TINDIRIZZO          CHAR(1),
  ADD TCAP                CHAR(1),
  ADD TCITTA              CHAR(1),
  ADD TPROVINCIA          CHAR(1),
  ADD TTELEFONO           CHAR(1),
  ADD TTELAB              CHAR(1),
  ADD TTELUFF             CHAR(1),
  ADD TTELCEL             CHAR(1),
  ADD TTELFAX             CHAR(1);

-- A professional's kind of medicine and revenue account in the accounting program.
CREATE TABLE CONTIPR (
  ID                    INTEGER NOT NULL,
  CODICEPROFESSIONISTA  VARCHAR(10),
  TIPOCONTO             VARCHAR(2),
  CONTO                 VARCHAR(11),
  CONSTRAINT PK_CONTIPR PRIMARY KEY (ID)
);
CREATE INDEX CONTIPR_PROFESSIONISTA ON CONTIPR (CODICEPROFESSIONISTA);
CREATE GENERATOR IDCONTIPRCOUNTER;

-- The fixed-price recomputation updates every price list of one service.
CREATE INDEX PRESTAZ_PRESTAZIONE ON PRESTAZ (CODICEPRESTAZIONE);
