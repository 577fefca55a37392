SELECT EMPRESA.CODIGO_EMPRESA "Empresa",
       EMPRESA.CODIGO_EMPRESA||' - '||EMPRESA.RAZAO_SOCIAL "Razão Social"
  FROM NORVA_FIS.EMPRESA EMPRESA
 WHERE norva.permissao_empresa(empresa.codigo_empresa) = 1
UNION ALL
SELECT 0 "Empresa", '0 - <Todas>' "Razão Social" FROM DUAL
ORDER BY 1