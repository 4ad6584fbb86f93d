-- ---- data grids: per-user column layout and sort, per-user grid options

-- One row per column of a grid, per project, place of use (situation) and user.
-- ORDINAMENTO: NULL not sorted; 1/2 single-column ascending/descending;
-- +-10, +-20, ... the keys of a multi-column sort (negative = descending).
CREATE TABLE STOASP1 (
  CODICEPROGETTO    INTEGER NOT NULL,
  CODICESITUAZIONE  INTEGER NOT NULL,
  CODICEUTENTE      INTEGER NOT NULL,
  NOMECAMPO         VARCHAR(31) NOT NULL,
  LARGHEZZA         INTEGER,
  POSIZIONE         INTEGER NOT NULL,
  NOMECOLONNA       VARCHAR(80),
  ORDINAMENTO       INTEGER,
  VISIBILE          INTEGER,
  COLORECOLONNA     INTEGER,
  ORIGINE           VARCHAR(70),
  CONSTRAINT PK_STOASP1 PRIMARY KEY (CODICEPROGETTO, CODICESITUAZIONE, CODICEUTENTE, POSIZIONE)
);

-- Grid options of a user: colours as colour values (0 = default) and the search switches.
CREATE TABLE SETGRID (
  CODICEUTENTE        INTEGER NOT NULL,
  CODICEPROGETTO      INTEGER NOT NULL,
  COLORERECORDSELEZ   INTEGER,
  COLORECAMPIINDIC    INTEGER,
  COLORECAMPOORD      INTEGER,
  ABILITATIMERRIC     INTEGER,
  ABILITARICF5SEMPRE  INTEGER,
  CONSTRAINT PK_SETGRID PRIMARY KEY (CODICEUTENTE, CODICEPROGETTO)
);
