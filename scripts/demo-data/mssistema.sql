-- The maker's script server as the demo sees it: FTP passwords, scripts and service files.
CREATE TABLE principal (
    id INT NOT NULL PRIMARY KEY,
    senha_ftp VARCHAR(60),
    senha_ftp2 VARCHAR(60)
);
-- Scrambled as the installations store them: "remsup2026" and "remsup-alt".
INSERT INTO principal VALUES (1, '2xksy{v868<', '3{nv|~y6ju}');

CREATE TABLE scripts (
    programa VARCHAR(20) NOT NULL,
    versao VARCHAR(10) NOT NULL,
    data DATE,
    texto LONGBLOB NOT NULL,
    liberado CHAR(1),
    PRIMARY KEY (programa, versao)
);
-- The released "FISCAL" scripts after the demo database's level 0040, written as the maker's
-- scripts are: CR LF lines, SET TERM around procedure bodies, COMMIT WORK lines. One script in
-- between is not released yet and is never run. (Double-quoted MariaDB strings, so the SQL keeps
-- its single quotes; \r\n are the line ends.)
INSERT INTO scripts VALUES
    ('FISCAL', '0041', '2026-11-03',
     "-- PRODUTOS: coluna NCM, preenchida pelo grupo do produto\r\n"
     "ALTER TABLE PRODUTOS ADD NCM VARCHAR(8);\r\n"
     "UPDATE PRODUTOS SET NCM = '22021000' WHERE GRUPO = 'BEBIDAS';\r\n"
     "UPDATE PRODUTOS SET NCM = '10063021' WHERE GRUPO = 'MERCEARIA';\r\n"
     "UPDATE PRODUTOS SET NCM = '34022000' WHERE GRUPO = 'LIMPEZA';\r\n"
     "COMMIT WORK;\r\n", 'S'),
    ('FISCAL', '0042', '2026-11-20',
     "-- Tabela de CFOP com as operacoes de venda\r\n"
     "CREATE TABLE CFOP (\r\n"
     "    CODIGO VARCHAR(4) NOT NULL PRIMARY KEY,\r\n"
     "    DESCRICAO VARCHAR(60)\r\n"
     ");\r\n"
     "INSERT INTO CFOP VALUES ('5102', 'Venda de mercadoria adquirida de terceiros');\r\n"
     "INSERT INTO CFOP VALUES ('5405', 'Venda de mercadoria com ST; substituido');\r\n"
     "COMMIT WORK;\r\n", 'S'),
    ('FISCAL', '0043', '2026-12-01',
     "-- Procedimento TOTAL_ESTOQUE: itens e quantidade de um grupo\r\n"
     "SET TERM ^ ;\r\n"
     "CREATE PROCEDURE TOTAL_ESTOQUE (GRUPO VARCHAR(20))\r\n"
     "RETURNS (ITENS INTEGER, QUANTIDADE NUMERIC(15, 3))\r\n"
     "AS\r\n"
     "BEGIN\r\n"
     "  /* one row; an unknown group gives 0 items */\r\n"
     "  SELECT COUNT(*), SUM(ESTOQUE) FROM PRODUTOS WHERE GRUPO = :GRUPO\r\n"
     "    INTO :ITENS, :QUANTIDADE;\r\n"
     "  SUSPEND;\r\n"
     "END^\r\n"
     "SET TERM ; ^\r\n"
     "COMMIT WORK;\r\n", 'S'),
    ('FISCAL', '0044', '2026-12-05',
     "-- Em teste: tabela de cupons (ainda nao liberado)\r\n"
     "CREATE TABLE CUPONS_TESTE (NUMERO INTEGER);\r\n", 'N'),
    ('FISCAL', '0045', '2026-12-08',
     "-- Indice por NCM e CFOP de devolucao\r\n"
     "CREATE INDEX IDX_PRODUTOS_NCM ON PRODUTOS (NCM);\r\n"
     "INSERT INTO CFOP VALUES ('5202', 'Devolucao de compra para comercializacao');\r\n"
     "COMMIT WORK;\r\n", 'S'),
    ('ADM', '0100', '2026-12-01', "SELECT 1 FROM RDB$DATABASE;\r\n", 'S');

CREATE TABLE arquivos (
    nome VARCHAR(60) NOT NULL,
    data DATE,
    hora VARCHAR(8),
    cliente INT NOT NULL DEFAULT 0,
    empresa INT NOT NULL DEFAULT 0,
    url VARCHAR(255),
    liberado CHAR(1)
);
INSERT INTO arquivos VALUES
    ('ServicoFiscal.exe', '2026-12-05', '10:30:00', 0, 0,
     'http://127.0.0.2:8080/ServicoFiscal.exe', 'S');
