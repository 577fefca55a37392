-- The ERP's schemas on the tests' PostgreSQL server (with orafce), loaded by the login role
-- into the database "erp" after CREATE EXTENSION orafce.
--
-- The same tables as the embedded database's schema (erpdb/schema.sql), in real schemas:
-- NORVA_MAT.ORDEM_COMPRA is the table ordem_compra of the schema norva_mat. Unquoted names, so
-- that the module's statements, which write them in any case, find them.
--
-- Types:
-- - VARCHAR2 is orafce's (oracle.varchar2: its length counts bytes, as Oracle's does).
-- - NUMBER is NUMERIC: exact decimals, as Oracle's NUMBER.
-- - DATE is timestamp(0): Oracle's DATE is a date-time to the second. orafce's oracle.date is
--   the same (a domain over timestamp(0)); the plain type keeps the column's type what a client
--   sees without the oracle schema on its search path, and compares with a bound date-time
--   without casts.
-- - BLOB is bytea.
--
-- The accounts tables of the embedded database (DB_USUARIO, DB_ROLE) are not here: the server
-- has its own roles and passwords.
--
-- orafce's functions (NVL, DECODE, the DUAL view, ...) live in its schema "oracle": every
-- session of this database finds them there, before PostgreSQL's own functions of the same
-- name, as Oracle's statements expect.
DO $$
BEGIN
    EXECUTE format('ALTER DATABASE %I SET search_path = "$user", public, oracle, pg_catalog',
                   current_database());
END
$$;
SET search_path = "$user", public, oracle, pg_catalog;

CREATE SCHEMA norva;
CREATE SCHEMA norva_fis;
CREATE SCHEMA norva_mat;
CREATE SCHEMA norva_rh;

-- Which user may see which company. User names in capitals, as Oracle reports them.
CREATE TABLE norva.permissao_empresa (
    username        varchar2(32) NOT NULL,
    codigo_empresa  numeric NOT NULL,
    PRIMARY KEY (username, codigo_empresa)
);

-- norva.permissao_empresa(code): 1 when the connected user may see the company, else 0 (also
-- for a null code). A function of the ERP's schema, as on the ERP's server.
CREATE FUNCTION norva.permissao_empresa(codigo numeric) RETURNS numeric
    LANGUAGE sql STABLE
    AS $$
        SELECT CASE WHEN EXISTS (SELECT 1 FROM norva.permissao_empresa p
                                  WHERE p.username = upper(session_user)
                                    AND p.codigo_empresa = codigo)
                    THEN 1 ELSE 0 END
    $$;

-- Messages for the user, by the error code found in a technical message.
CREATE TABLE norva.erro_mensagem (
    codigo_erro     varchar2(30) PRIMARY KEY,
    mensagem        varchar2(2000) NOT NULL
);

-- The hand-over rows of the host's session. Oracle keeps them in a global temporary table
-- (each session sees its own rows); PostgreSQL has none, so here it is an ordinary table.
CREATE TABLE norva.norva_session (
    name            varchar2(200),
    c_value         varchar2(4000),
    n_value         numeric
);

CREATE TABLE norva_fis.empresa (
    codigo_empresa  numeric PRIMARY KEY,
    razao_social    varchar2(60) NOT NULL,
    nome_fantasia   varchar2(60),
    cnpj            varchar2(18),
    logotipo        bytea
);

CREATE TABLE norva_fis.ctb_inconsistencia_coletada (
    codigo_empresa  numeric,
    data            timestamp(0),
    chave           numeric,
    especie         varchar2(30),
    documento       varchar2(20),
    descricao_erro  varchar2(4000)
);

CREATE TABLE norva_fis.inconsistencia_contabilizacao (
    codigo_empresa  numeric,
    data            timestamp(0),
    chave           numeric,
    especie         varchar2(30),
    documento       varchar2(20),
    descricao_erro  varchar2(4000)
);

CREATE TABLE norva_mat.fornecedor (
    codigo_fornecedor numeric PRIMARY KEY,
    razao_social    varchar2(60) NOT NULL,
    nome_fantasia   varchar2(60),
    cgc             varchar2(18),
    fone            varchar2(15)
);

CREATE TABLE norva_mat.familia (
    codigo_familia  numeric PRIMARY KEY,
    nome            varchar2(60) NOT NULL
);

CREATE TABLE norva_mat.material (
    codigo_material numeric PRIMARY KEY,
    nome            varchar2(250) NOT NULL,
    codigo_familia  numeric
);
CREATE INDEX material_familia ON norva_mat.material (codigo_familia);

CREATE TABLE norva_mat.ordem_compra (
    ano_ordem_compra    numeric NOT NULL,
    numero_ordem_compra numeric NOT NULL,
    codigo_empresa      numeric NOT NULL,
    codigo_fornecedor   numeric NOT NULL,
    previsao_entrega    timestamp(0),
    data_emissao        timestamp(0),
    data_baixa          timestamp(0),
    valor_total         numeric,
    frete               numeric,
    desconto            numeric,
    acrescimos          numeric,
    enviada             numeric,
    usuario_criacao     varchar2(32),
    PRIMARY KEY (ano_ordem_compra, numero_ordem_compra)
);
CREATE INDEX ordem_compra_previsao ON norva_mat.ordem_compra (previsao_entrega, codigo_empresa);

CREATE TABLE norva_mat.item_compra (
    ano_ordem_compra    numeric NOT NULL,
    numero_ordem_compra numeric NOT NULL,
    sequencia           numeric NOT NULL,
    codigo_material     numeric NOT NULL,
    quantidade          numeric,
    quantidade_recebida numeric,
    valor_unitario      numeric,
    valor_total         numeric,
    percentual_ipi      numeric,
    aprovado            numeric,
    PRIMARY KEY (ano_ordem_compra, numero_ordem_compra, sequencia)
);
CREATE INDEX item_compra_ordem ON norva_mat.item_compra
    (ano_ordem_compra, numero_ordem_compra, aprovado, quantidade, quantidade_recebida);

CREATE TABLE norva_rh.funcionario (
    codigo_funcionario numeric PRIMARY KEY,
    nome            varchar2(60) NOT NULL,
    username        varchar2(32)
);

-- Sample rows for the statement tests (tests/odbc/ModuleStatementsOnPostgresTest.cpp).
--
-- Two companies the test role may see and one it may not. Orders of June 2024, all sent and
-- with approved items unless said otherwise:
--   2024/1  company 1, supplier 10, due 06-10: every item received in full     (integral)
--   2024/2  company 1, supplier 20, due 06-10: one item received in part       (parcial)
--   2024/3  company 2, supplier 10, due 06-12: nothing received                (aguardando)
--   2024/4  company 3, supplier 10, due 06-12: a company the role may not see
--   2024/5  company 1, supplier 10, due 06-12: not sent
INSERT INTO norva_fis.empresa (codigo_empresa, razao_social, nome_fantasia, cnpj, logotipo)
VALUES (1, 'Indústria Ação Ltda', 'Ação', '11.111.111/0001-11', '\x424d0102'::bytea),
       (2, 'Comércio Dois S.A.', NULL, NULL, NULL),
       (3, 'Empresa Oculta', NULL, NULL, NULL);

INSERT INTO norva.permissao_empresa (username, codigo_empresa)
VALUES (upper(session_user), 1), (upper(session_user), 2);

INSERT INTO norva_mat.fornecedor (codigo_fornecedor, razao_social, nome_fantasia, cgc, fone)
VALUES (10, 'Fornecedor Dez', 'Dez', '10.000.000/0001-10', '(11) 1000-0010'),
       (20, 'Fornecedor Vinte', NULL, NULL, NULL);

INSERT INTO norva_mat.familia (codigo_familia, nome)
VALUES (100, 'Família Cem'), (200, 'Família Duzentos');

INSERT INTO norva_mat.material (codigo_material, nome, codigo_familia)
VALUES (1000, 'Parafuso', 100), (1001, 'Porca', 100), (2000, 'Chapa', 200);

INSERT INTO norva_rh.funcionario (codigo_funcionario, nome, username)
VALUES (1, 'Comprador Um', 'comprador'), (2, 'Sem Usuário', NULL);

INSERT INTO norva_mat.ordem_compra (ano_ordem_compra, numero_ordem_compra, codigo_empresa,
        codigo_fornecedor, previsao_entrega, data_emissao, data_baixa, valor_total, frete,
        desconto, acrescimos, enviada, usuario_criacao)
VALUES (2024, 1, 1, 10, '2024-06-10', '2024-06-01 08:30:00', NULL, 150.25, 0, 0, 0, 1, 'comprador'),
       (2024, 2, 1, 20, '2024-06-10', '2024-06-02', NULL, 80.10, 5, 10, 0, 1, 'outro'),
       (2024, 3, 2, 10, '2024-06-12', '2024-06-03', NULL, 33.33, 0, 0, 2, 1, NULL),
       (2024, 4, 3, 10, '2024-06-12', '2024-06-03', NULL, 999, 0, 0, 0, 1, 'comprador'),
       (2024, 5, 1, 10, '2024-06-12', '2024-06-04', NULL, 777, 0, 0, 0, 0, 'comprador');

INSERT INTO norva_mat.item_compra (ano_ordem_compra, numero_ordem_compra, sequencia,
        codigo_material, quantidade, quantidade_recebida, valor_unitario, valor_total,
        percentual_ipi, aprovado)
VALUES (2024, 1, 1, 1000, 10, 10, 10.025, 100.25, 0, 1),
       (2024, 1, 2, 1001, 5, 5, 10, 50, 0, 1),
       (2024, 2, 1, 1000, 8, 3, 10.0125, 80.10, 10, 1),
       (2024, 3, 1, 2000, 3, 0, 11.11, 33.33, 0, 1),
       (2024, 4, 1, 1000, 1, 0, 999, 999, 0, 1),
       (2024, 5, 1, 1000, 1, 0, 777, 777, 0, 1);

INSERT INTO norva_fis.inconsistencia_contabilizacao (codigo_empresa, data, chave, especie,
        documento, descricao_erro)
VALUES (1, '2024-06-05', 7, 'NF', '123', repeat('Conta inexistente. ', 20)),
       (1, '2024-06-04', 8, 'DUP', '9', 'Histórico sem conta');
