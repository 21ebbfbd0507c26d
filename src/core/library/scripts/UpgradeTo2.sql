/* Library version 2: a row that an import holds locked while it runs, so two imports (of two processes) */
/* take turns rather than both adding one paper or journal. */
CREATE TABLE VARNEL_LOCKS (NAME VARCHAR(31) NOT NULL PRIMARY KEY);
--@@
INSERT INTO VARNEL_LOCKS (NAME) VALUES ('import');
