SELECT nome FROM NORVA_RH.FUNCIONARIO WHERE UPPER(username) = :1
AND (username is not null)