/* Library version 3: every paper's citation key, unique in the library (the program gives the papers stored */
/* before it theirs). The papers' EXTRA column, unused before, holds what BibTeX and CSL-JSON entries bring */
/* beyond the columns. */
ALTER TABLE PAPERS ADD CITEKEY VARCHAR(100);
--@@
CREATE UNIQUE INDEX PAPERS_CITEKEY ON PAPERS (CITEKEY);
